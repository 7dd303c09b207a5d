// Compiled only by the compile-check tests, once per CASE: case 0 holds templates that
// match their arguments and must compile; every other case holds one template that does
// not, and must fail to compile.
#include "export/TextFormat.h"

#include <string>
#include <string_view>

template <typename... Args>
void Format(trivert::CheckedTemplate<Args...>, const Args&...) {}

int main() {
    [[maybe_unused]] const std::string name = "n";
    [[maybe_unused]] const std::string_view view = "v";
#if CASE == 0
    Format("no directive\n");
    Format("%s = %3d, %ff, \"%s\" %10s %s", name, 1, 2.0f, trivert::Quoted("q"), view, "TRUE");
#elif CASE == 1
    Format("%d", name);  // a text for %d
#elif CASE == 2
    Format("%s and %s", name);  // a directive without an argument
#elif CASE == 3
    Format("%d", 1, 2);  // an argument without a directive
#elif CASE == 4
    Format("%f", 1);  // an int for %f
#elif CASE == 5
    Format("%x", 1);  // a letter no directive has
#elif CASE == 6
    Format("%f", 1.0);  // a double, which no directive takes
#elif CASE == 7
    Format("%s", 1.5f);  // a float for %s
#elif CASE == 8
    Format("width only %3", 1);  // a directive cut off at the end
#endif
}
