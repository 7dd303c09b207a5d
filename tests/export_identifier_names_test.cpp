// The identifiers the C include file defines from the scene's names: material constants,
// the material each object refers to, and the names of the exported objects' identifiers.
// Kept when valid and distinct, otherwise made valid and numbered by index.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "export/IdentifierNames.h"

namespace trivert {
namespace {

// The constants the file defines or uses whatever the scene holds.
const std::set<std::string> FILE_CONSTANTS = {"NUM_MESHES", "M_NULL", "TRUE", "FALSE", "NULL"};

// Ranges are compared by hand instead of with isalnum, so the locale plays no part and a byte of
// 0x80 or above fails whether char is signed or not. The empty name needs its own test, since the
// loop would let it through.
bool ValidC(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char ch : name) {
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'))
            return false;
    }
    return true;
}

// Whatever was picked: every constant a valid identifier and defined once, the file's own
// constants untouched, names distinct, and every reference a constant of the file.
void ExpectValidAndDistinct(const std::vector<ObjectName>& objects, const IncludeNames& picked) {
    // Material constants and upper-cased object names go into this one set, because both become
    // constants of the same file. Starting from a copy of the file's own constants makes a clash
    // with those fail the same insert check.
    std::set<std::string> constants = FILE_CONSTANTS;
    for (const std::string& constant : picked.materialConstants) {
        EXPECT_TRUE(ValidC(constant)) << constant;
        EXPECT_TRUE(constants.insert(constant).second) << constant;
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // An object left out keeps its place in the vector with an empty name, so indexes still
        // match the objects. It must skip the checks below: ValidC refuses an empty name, and two
        // of them would count as duplicates.
        if (!objects[i].exported) {
            EXPECT_EQ(picked.objectNames[i], "");
            continue;
        }
        EXPECT_TRUE(ValidC(picked.objectNames[i])) << picked.objectNames[i];
        EXPECT_TRUE(names.insert(picked.objectNames[i]).second) << picked.objectNames[i];
        // Names that differ only in case pass the check above but not this one: "box" and "BOX"
        // both give BOX, so the second has to be picked as BOX_1.
        EXPECT_TRUE(constants.insert(UpperCase(picked.objectNames[i])).second) << picked.objectNames[i];
        const std::string& reference = picked.materialReferences[i];
        // M_NULL belongs to the file's own constants and is not in materialConstants, so it is
        // accepted by itself. A count of exactly one also refuses a constant that was defined
        // twice.
        EXPECT_TRUE(reference == "M_NULL" ||
                    std::count(picked.materialConstants.begin(), picked.materialConstants.end(), reference) == 1)
            << reference;
    }
}

// The expected names are matched to the objects by index. An object given by its name alone counts
// as exported.
struct ObjectCase {
    const char* what;
    std::vector<ObjectName> objects;
    std::vector<std::string> expected;
};

// Object names alone, without materials.
TEST(IdentifierNames, ObjectNamesTable) {
    // Names are picked in order and the suffix is the object's index, not a count of repeats. In
    // {"x", "x_3", "x_3_3", "x"} the last object tries x_3, then x_3_3, and settles on x_3_3_3. A
    // replaced character brings the suffix even when the result would be free: "a:b" alone gives
    // a_b_0. Replacement works byte by byte, so the two bytes of one UTF-8 letter give two
    // underscores, and _0 after them makes caf___0.
    const std::vector<ObjectCase> cases = {
        {"distinct valid names are kept",
         {{"box"}, {"Lid_2"}, {"_x"}, {"Quader01Long_name"}},
         {"box", "Lid_2", "_x", "Quader01Long_name"}},
        {"repeated names",
         {{"COMMANDMOD"}, {"COMMANDMOD"}, {"COMMANDMOD"}},
         {"COMMANDMOD", "COMMANDMOD_1", "COMMANDMOD_2"}},
        {"names differing only in case share a constant", {{"box"}, {"BOX"}, {"Box"}}, {"box", "BOX_1", "Box_2"}},
        {"characters outside the identifier set", {{"a:b"}, {"x@y"}, {"sp ace.3"}}, {"a_b_0", "x_y_1", "sp_ace_3_2"}},
        {"bytes of a UTF-8 letter", {{"caf\xC3\xA9"}}, {"caf___0"}},
        {"a renamed name meets a later stored name", {{"A"}, {"A"}, {"A_1"}}, {"A", "A_1", "A_1_2"}},
        {"the suffix is appended again while taken",
         {{"x"}, {"x_3"}, {"x_3_3"}, {"x"}},
         {"x", "x_3", "x_3_3", "x_3_3_3"}},
        {"again, when only the constant is taken", {{"X_3"}, {"x"}, {"a"}, {"x"}}, {"X_3", "x", "a", "x_3_3"}},
        {"objects not exported take nothing",
         {{"A", false}, {"A"}, {"c", false}, {"C"}, {"a:b", false}, {"a:b"}},
         {"", "A", "", "C", "", "a_b_5"}},
        {"empty names", {{""}, {"e"}, {""}}, {"_0", "e", "_2"}},
        {"names of the file's own constants, in any case",
         {{"num_meshes"}, {"NUM_MESHES"}, {"m_null"}, {"true"}, {"False"}, {"Null"}, {"NULL"}, {"nul"}},
         {"num_meshes_0", "NUM_MESHES_1", "m_null_2", "true_3", "False_4", "Null_5", "NULL_6", "nul"}},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With no materials, the reference of each exported object can only be M_NULL, which
        // ExpectValidAndDistinct checks below.
        const IncludeNames picked = PickIncludeNames({}, c.objects);
        EXPECT_EQ(picked.objectNames, c.expected);
        ExpectValidAndDistinct(c.objects, picked);
    }
}

// The constants follow the order of the materials, while names and references follow the order of
// the objects. The string views point at literals, which outlive the test.
struct SceneCase {
    const char* what;
    std::vector<std::string_view> materials;
    std::vector<ObjectName> objects;  // name, exported, material name
    std::vector<std::string> constants;
    std::vector<std::string> names;
    std::vector<std::string> references;  // the constant each object's Material_ takes
};

// Materials and objects together: material constants are picked first, objects refer to
// the first material of their material name and avoid every material constant.
TEST(IdentifierNames, MaterialsAndReferencesTable) {
    // Material constants are compared with their case kept, so "null" keeps M_null beside the
    // taken M_NULL. Objects are compared upper-cased: "m_glass" clashes with M_GLASS and becomes
    // m_glass_0, while "m_wood" gives M_WOOD, which differs from M_Wood. A reference goes by the
    // stored material name, not by a constant that looks like it: "a:b" at index 0 takes M_a_b_0,
    // so the material "a_b_0" becomes M_a_b_0_1, and the object naming "a_b_0" must refer to that
    // one.
    const std::vector<SceneCase> cases = {
        {"valid, distinct names are kept",
         {"Wood", "01___Default", "glass"},
         {{"table", true, "Wood"}, {"cup", true, "glass"}, {"box", true, "01___Default"}, {"none"}},
         {"M_Wood", "M_01___Default", "M_glass"},
         {"table", "cup", "box", "none"},
         {"M_Wood", "M_glass", "M_01___Default", "M_NULL"}},
        {"repeated names and NULL; objects refer to the first material of their name",
         {"Wood", "NULL", "Wood", "a:b"},
         {{"chair", true, "Wood"}, {"lamp", true, "NULL"}, {"rug", true, "a:b"}},
         {"M_Wood", "M_NULL_1", "M_Wood_2", "M_a_b_3"},
         {"chair", "lamp", "rug"},
         {"M_Wood", "M_NULL_1", "M_a_b_3"}},
        {"each byte the reader keeps that is no identifier character",
         {"a:", "b;", "c<", "d=", "e>", "f?", "g@", "h[", "i\\", "j]", "k^", "l`"},
         {{"p:", true, "a:"},
          {"p;", true, "b;"},
          {"p<", true, "c<"},
          {"p=", true, "d="},
          {"p>", true, "e>"},
          {"p?", true, "f?"},
          {"p@", true, "g@"},
          {"p[", true, "h["},
          {"p\\", true, "i\\"},
          {"p]", true, "j]"},
          {"p^", true, "k^"},
          {"p`", true, "l`"}},
         {"M_a__0", "M_b__1", "M_c__2", "M_d__3", "M_e__4", "M_f__5", "M_g__6", "M_h__7", "M_i__8", "M_j__9", "M_k__10",
          "M_l__11"},
         {"p__0", "p__1", "p__2", "p__3", "p__4", "p__5", "p__6", "p__7", "p__8", "p__9", "p__10", "p__11"},
         {"M_a__0", "M_b__1", "M_c__2", "M_d__3", "M_e__4", "M_f__5", "M_g__6", "M_h__7", "M_i__8", "M_j__9", "M_k__10",
          "M_l__11"}},
        {"a renamed material meets a later stored one, and the suffix repeats",
         {"a:b", "a_b_0", "x", "x", "x_3"},
         {{"o", true, "a_b_0"}, {"p", true, "x_3"}},
         {"M_a_b_0", "M_a_b_0_1", "M_x", "M_x_3", "M_x_3_4"},
         {"o", "p"},
         {"M_a_b_0_1", "M_x_3_4"}},
        {"materials named like the file's constants: only M_NULL is taken",
         {"NULL", "TRUE", "NUM_MESHES", "null"},
         {},
         {"M_NULL_0", "M_TRUE", "M_NUM_MESHES", "M_null"},
         {},
         {}},
        {"objects whose material the table lacks refer to M_NULL",
         {"Steel"},
         {{"hull", true, "Iron"},
          {"mast", true, "NULL"},
          {"keel", true, "steel"},
          {"deck", true, "Steel"},
          {"sail", true, ""}},
         {"M_Steel"},
         {"hull", "mast", "keel", "deck", "sail"},
         {"M_NULL", "M_NULL", "M_NULL", "M_Steel", "M_NULL"}},
        {"objects named like a material constant",
         {"Wood", "GLASS"},
         {{"m_glass"}, {"M_GLASS"}, {"m_wood"}, {"M_NULL"}},
         {"M_Wood", "M_GLASS"},
         {"m_glass_0", "M_GLASS_1", "m_wood", "M_NULL_3"},
         {"M_NULL", "M_NULL", "M_NULL", "M_NULL"}},
        {"a renamed object meets a material constant",
         {"B_1"},
         {{"m_b"}, {"m_b"}},
         {"M_B_1"},
         {"m_b", "m_b_1_1"},
         {"M_NULL", "M_NULL"}},
        {"objects not exported refer to nothing",
         {"Wood"},
         {{"a", false, "Wood"}, {"b", true, "Wood"}},
         {"M_Wood"},
         {"", "b"},
         {"", "M_Wood"}},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IncludeNames picked = PickIncludeNames(c.materials, c.objects);
        EXPECT_EQ(picked.materialConstants, c.constants);
        EXPECT_EQ(picked.objectNames, c.names);
        // An object that is not exported has an empty reference instead of M_NULL. Only this
        // comparison shows that, because ExpectValidAndDistinct skips such objects.
        EXPECT_EQ(picked.materialReferences, c.references);
        ExpectValidAndDistinct(c.objects, picked);
    }
}

// A leading digit is kept: the arrays are valid (NumFaces_1box_0), but the constant
// "1BOX_0" is not a valid macro name. The loader never gives such a name (it turns a
// leading digit into 'N').
TEST(IdentifierNames, LeadingDigitIsKept) {
    // The digit makes the name count as invalid, which brings the suffix _0, but no character is
    // replaced. ExpectValidAndDistinct cannot be used here, since ValidC refuses a leading digit.
    EXPECT_EQ(PickIncludeNames({}, {{"1box"}, {"box"}}).objectNames, (std::vector<std::string>{"1box_0", "box"}));
}

TEST(IdentifierNames, HundredObjectsOfOneName) {
    std::vector<ObjectName> objects(100, ObjectName{"part"});
    const std::vector<std::string> picked = PickIncludeNames({}, objects).objectNames;
    EXPECT_EQ(picked[0], "part");
    EXPECT_EQ(picked[99], "part_99");
    // The set drops duplicates, so a size of 100 proves that the names between the two checked
    // ones are distinct too.
    EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), 100u);
}

TEST(IdentifierNames, UpperCaseChangesOnlyLetters) {
    // The last byte lies outside ASCII. Upper-casing by a locale could change it, and the constant
    // would then no longer match the bytes of the name.
    EXPECT_EQ(UpperCase("myBox_2z:\xE9"), "MYBOX_2Z:\xE9");
}

}  // namespace
}  // namespace trivert
