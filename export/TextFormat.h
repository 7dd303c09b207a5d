// Templates of the include writer's text helper. A directive is '%', an optional width
// ("%3d", "%10s"), then a letter: "%d" takes an int, "%s" a text (or a quoted text), "%f"
// a float. A template is checked against the types of its arguments when the program is
// compiled, the way std::format checks its format strings: a directive with no argument,
// an argument with no directive or a letter that does not fit the argument's type stops
// the build.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace trivert {

enum class FormatKind { Int, Text, Quoted, Float };

// A text written between double quotes, escaped so that any byte survives as C source.
struct QuotedText {
    std::string_view text;
};

inline QuotedText Quoted(std::string_view text) {
    return {text};
}

// What kind of value an argument of type T is.
template <typename T>
consteval FormatKind FormatKindOf() {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, int>) {
        return FormatKind::Int;
    } else if constexpr (std::is_same_v<U, float>) {
        return FormatKind::Float;
    } else if constexpr (std::is_same_v<U, QuotedText>) {
        return FormatKind::Quoted;
    } else {
        static_assert(std::is_convertible_v<const U&, std::string_view>,
                      "a template argument is an int, a float, a text or a Quoted text");
        return FormatKind::Text;
    }
}

// Whether the directives of `tmpl` take `kinds` in order, one argument each, with none left
// over.
constexpr bool DirectivesMatch(std::string_view tmpl, std::initializer_list<FormatKind> kinds) {
    const FormatKind* next = kinds.begin();
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] != '%') continue;
        ++i;
        while (i < tmpl.size() && tmpl[i] >= '0' && tmpl[i] <= '9') ++i;
        if (i == tmpl.size() || next == kinds.end()) return false;
        const FormatKind kind = *next++;
        switch (tmpl[i]) {
            case 'd':
                if (kind != FormatKind::Int) return false;
                break;
            case 's':
                if (kind != FormatKind::Text && kind != FormatKind::Quoted) return false;
                break;
            case 'f':
                if (kind != FormatKind::Float) return false;
                break;
            default: return false;
        }
    }
    return next == kinds.end();
}

// Declared only: a template whose check fails reaches this call while it is compiled, and
// a function that is not constexpr cannot be called there, so the build stops here.
void TemplateDirectivesDoNotMatchTheArguments();

template <typename... Args>
class BasicCheckedTemplate {
public:
    template <typename T>
    requires std::is_convertible_v<const T&, std::string_view>
    consteval BasicCheckedTemplate(const T& text) : text_(text) {
        if (!DirectivesMatch(text_, {FormatKindOf<Args>()...})) TemplateDirectivesDoNotMatchTheArguments();
    }

    std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

// A template checked against the arguments that follow it in the call; type_identity keeps
// the template from taking part in deducing them.
template <typename... Args>
using CheckedTemplate = BasicCheckedTemplate<std::type_identity_t<Args>...>;

}  // namespace trivert
