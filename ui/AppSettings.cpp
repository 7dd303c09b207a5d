#include "ui/AppSettings.h"

namespace trivert {

std::unique_ptr<QSettings> AppSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trivert"),
                                       QStringLiteral("trivert"));
}

}  // namespace trivert
