/*
 * Answers questions about options by scanning CLI_OPTIONS, so that names, value counts and
 * messages come from one table. A compile-time check ties the table to the enumeration, and
 * EntryOf relies on it to find a row.
 */
#include "scene/CliOptions.h"

#include <iterator>
#include <vector>

namespace trivert {

namespace {

// Every option has one row.
constexpr bool OneRowPerOption() {
    for (const OptionEntry& a : CLI_OPTIONS) {
        int rows = 0;
        for (const OptionEntry& b : CLI_OPTIONS) rows += a.option == b.option ? 1 : 0;
        if (rows != 1) return false;
    }
    // With duplicates ruled out above, an equal count proves that no option lacks a row: Progress
    // is 25, so 26 rows. Progress must stay the last enumerator for this to hold.
    return std::size(CLI_OPTIONS) == static_cast<std::size_t>(CliOption::Progress) + 1;
}
static_assert(OneRowPerOption(), "CLI_OPTIONS needs exactly one row for each CliOption");

}  // namespace

const OptionEntry& EntryOf(CliOption option) {
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.option == option) return entry;
    }
    return CLI_OPTIONS[0];  // not reached: every option has a row
}

const OptionEntry* FindOption(std::string_view word) {
    // An empty word would otherwise match the first row whose shortName is "".
    if (word.empty()) return nullptr;
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.form == OptionForm::Positional) continue;
        if (word == entry.name || word == entry.shortName) return &entry;
    }
    return nullptr;
}

int ValueCount(OptionForm form) {
    switch (form) {
        case OptionForm::Positional:
        case OptionForm::Once:
        case OptionForm::Step: return 1;
        case OptionForm::PairStep: return 2;
        case OptionForm::HelpFlag:
        case OptionForm::VersionFlag:
        case OptionForm::Flag: break;
    }
    return 0;
}

std::string MissingValuesText(const OptionEntry& entry) {
    return std::string(entry.name) + " needs " + entry.needs;
}

std::string SwitchesFileOptionsText() {
    std::vector<const char*> names;
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.inSwitchesFile) names.push_back(entry.name);
    }
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The last name gets " and ", earlier ones a comma: three names read "a, b and c".
        if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
        text += names[k];
    }
    return text;
}

}  // namespace trivert
