// The names that exported objects' C identifiers carry: kept when valid and distinct,
// otherwise made valid and numbered by object index.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export/IdentifierNames.h"

namespace trivert {
namespace {

struct PickCase {
    const char* what;
    std::vector<ObjectName> objects;
    std::vector<std::string> expected;
};

bool IsIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char ch : name) {
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    }
    return true;
}

TEST(IdentifierNames, PickingTable) {
    const std::vector<PickCase> cases = {
        {"distinct valid names are kept", {{"box"}, {"Lid_2"}, {"_x"}, {"Quader01Long_name"}},
         {"box", "Lid_2", "_x", "Quader01Long_name"}},
        {"repeated names", {{"COMMANDMOD"}, {"COMMANDMOD"}, {"COMMANDMOD"}},
         {"COMMANDMOD", "COMMANDMOD_1", "COMMANDMOD_2"}},
        {"names differing only in case share a constant", {{"box"}, {"BOX"}, {"Box"}}, {"box", "BOX_1", "Box_2"}},
        {"characters outside the identifier set", {{"a:b"}, {"x@y"}, {"sp ace.3"}}, {"a_b_0", "x_y_1", "sp_ace_3_2"}},
        {"bytes of a UTF-8 letter", {{"caf\xC3\xA9"}}, {"caf___0"}},
        {"a renamed name meets a later stored name", {{"A"}, {"A"}, {"A_1"}}, {"A", "A_1", "A_1_2"}},
        {"the suffix is appended again while taken", {{"x"}, {"x_3"}, {"x_3_3"}, {"x"}},
         {"x", "x_3", "x_3_3", "x_3_3_3"}},
        {"again, when only the constant is taken", {{"X_3"}, {"x"}, {"a"}, {"x"}}, {"X_3", "x", "a", "x_3_3"}},
        {"objects not exported take nothing",
         {{"A", false}, {"A"}, {"c", false}, {"C"}, {"a:b", false}, {"a:b"}},
         {"", "A", "", "C", "", "a_b_5"}},
        {"empty names", {{""}, {"e"}, {""}}, {"_0", "e", "_2"}},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> picked = PickIdentifierNames(c.objects);
        EXPECT_EQ(picked, c.expected);

        // Whatever was picked: valid identifiers, and names and constants all distinct.
        std::set<std::string> names, constants;
        for (std::size_t i = 0; i < picked.size(); ++i) {
            if (!c.objects[i].exported) continue;
            EXPECT_TRUE(IsIdentifier(picked[i])) << picked[i];
            EXPECT_TRUE(names.insert(picked[i]).second) << picked[i];
            EXPECT_TRUE(constants.insert(UpperCase(picked[i])).second) << picked[i];
        }
    }
}

// A leading digit is kept: the arrays are valid (NumFaces_1box_0), but the constant
// "1BOX_0" is not a valid macro name.
TEST(IdentifierNames, LeadingDigitIsKept) {
    EXPECT_EQ(PickIdentifierNames({{"1box"}, {"box"}}), (std::vector<std::string>{"1box_0", "box"}));
}

TEST(IdentifierNames, HundredObjectsOfOneName) {
    std::vector<ObjectName> objects(100, ObjectName{"part"});
    const std::vector<std::string> picked = PickIdentifierNames(objects);
    EXPECT_EQ(picked[0], "part");
    EXPECT_EQ(picked[99], "part_99");
    EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), 100u);
}

TEST(IdentifierNames, UpperCaseChangesOnlyLetters) {
    EXPECT_EQ(UpperCase("myBox_2z:\xE9"), "MYBOX_2Z:\xE9");
}

}  // namespace
}  // namespace trivert
