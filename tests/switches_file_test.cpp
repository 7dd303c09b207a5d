// Switches files: reading them line by line as trivert-cli's options, refusing bad lines with
// their number, applying all of a file or none of it, writing the rows back out so that they
// read back the same, and carrying the user's changes over to a new load of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/ProcessId.h"
#include "scene/ObjectSelection.h"
#include "scene/RowEdits.h"
#include "scene/SwitchesFile.h"
#include "support/Build3ds.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

using namespace build3ds;

// Checks the path of a switches text through the program: ParseSwitches turns it into steps,
// ApplySwitchSteps puts the steps on the rows of a loaded store, and SwitchesText turns changed
// rows back into text. Most tests that need rows load the small scene from Boat into a new store,
// so no test sees another's changes. Rows are compared as RowEdits, a name with its switches,
// taken by TakeRowEdits. Further tests cover quoting, the words that select an object, the file on
// disk with its kept copy, and edits carried to a newer scene.
const std::vector<V3> TRIANGLE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
// One pair for each point of TRIANGLE, hence three entries.
const std::vector<UV2> UV_PAIR = {{0, 0}, {1, 0}, {0, 1}};

// One mesh of a single triangle. The texture coordinates decide the row's UVMap after a load: 1
// for a textured part, 0 for a plain one.
Chunk Part(std::string_view name, bool textured) {
    std::vector<Chunk> chunks = {PointArray(TRIANGLE)};
    if (textured) chunks.push_back(TexVerts(UV_PAIR));
    chunks.push_back(FaceArray({{0, 1, 2, 0}}));
    return Mesh(name, chunks);
}

// Hull (with texture coordinates), Mast, Hull, Sail (with texture coordinates).
Bytes Boat() {
    // The tests rely on this order for the indexes 0 to 3, and on the repeated name: Hull selects
    // both 0 and 2.
    return File({Mdata({Part("Hull", true), Part("Mast", false), Part("Hull", false), Part("Sail", true)})});
}

// For texts that must parse. It uses EXPECT because gtest's ASSERT macros cannot stand in a
// function that returns a value; after a failure the caller still gets whatever steps there are.
std::vector<SwitchStep> Parsed(std::string_view text) {
    std::vector<SwitchStep> steps;
    SwitchesError error;
    EXPECT_TRUE(ParseSwitches(text, steps, error)) << error.line << ": " << error.reason;
    return steps;
}

TEST(SwitchesFile, ReadsOneOptionPerLineAsTheCommandLineWritesIt) {
    const std::vector<SwitchStep> steps = Parsed(
        "\xEF\xBB\xBF# Switches of boat.3ds\n"
        "\n"
        "--wrap Mast,0\r\n"
        "   --no-uvmap=all   # every object\n"
        "--skip 'Sail'\n"
        "--rename 2 \"Aft \\\"hull\\\"\"\n"
        "--rename Mast 'it'\\''s'");
    struct Expected {
        CliOption action;
        const char* selection;
        const char* name;
        int line;
    };
    const Expected expected[] = {
        {CliOption::Wrap, "Mast,0", "", 3},     {CliOption::NoUVMap, "all", "", 4},
        {CliOption::Skip, "Sail", "", 5},       {CliOption::Rename, "2", "Aft \"hull\"", 6},
        {CliOption::Rename, "Mast", "it's", 7},
    };
    // Stops on a wrong count, as the loop indexes `expected` by step.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].action, expected[k].action) << k;
        EXPECT_EQ(steps[k].selection, expected[k].selection) << k;
        EXPECT_EQ(steps[k].name, expected[k].name) << k;
        EXPECT_EQ(steps[k].line, expected[k].line) << k;
    }
}

TEST(SwitchesFile, RefusesBadLinesWithTheirNumberAndReason) {
    // The cases with a good or empty line in front show that the number is that of the refused
    // line, not of the first.
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"--wrapp 0", 1, "unknown option '--wrapp'"},
        {"wrap 0", 1, "'wrap' is not an option; each line starts with one, such as --wrap"},
        {"# fine\n--wrap", 2, "--wrap needs a selection"},
        {"--skip 0 1", 1, "too many words after --skip: '1'"},
        {"--rename 0", 1, "--rename needs an object and a name"},
        {"--rename 0 a b", 1, "too many words after --rename: 'b'"},
        {"--wrap 0\n--include out.h", 2, "--include is not a switch"},
        {"--switches other.trivert", 1, "--switches is not a switch"},
        {"--progress", 1, "--progress is not a switch"},
        {"--version\n", 1, "--version is not a switch"},
        {"-h", 1, "-h is not a switch"},
        {"--wrap 'Mast", 1, "a single quote is not closed"},
        {"\n\n--wrap \"Mast", 3, "a double quote is not closed"},
    };
    for (const auto& c : cases) {
        std::vector<SwitchStep> steps;
        SwitchesError error;
        EXPECT_FALSE(ParseSwitches(c.text, steps, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // rfind with position 0 tests for a prefix, so a message may go on after the text given
        // here.
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << c.text << " gave: " << error.reason;
    }
}

// A line that names no loaded object refuses the whole file: the lines before it are not
// applied either.
TEST(SwitchesFile, ALineThatNamesNoObjectLeavesTheRowsAsLoaded) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"--wrap 0\n--skip Nope", 2, "no loaded object is named 'Nope'"},
        {"--wrap 0\n--skip 9", 2, "object index 9 out of range (4 objects loaded)"},
        {"--wrap 0,,1", 1, "empty object in selection '0,,1'"},
        {"--wrap 0\n--rename Hull Bow", 2, "--rename names one object, but 'Hull' selects 2"},
        {"--skip hull", 1, "no loaded object is named 'hull'"},  // names compare byte for byte
    };
    for (const auto& c : cases) {
        // A new store per case, so that a row changed by one case cannot hide in the next.
        auto store = testing::LoadedStore(Boat());
        SwitchesError error;
        // These texts all parse; the refusal comes only when the words are resolved against the
        // loaded objects.
        EXPECT_FALSE(ApplySwitchSteps(*store, Parsed(c.text), error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.reason, c.reason) << c.text;
        // Had the leading --wrap 0 been applied before the refusal, the first row would differ
        // here.
        EXPECT_EQ(TakeRowEdits(*store), LoadedRowEdits(*store)) << c.text;
    }
}

// Selections by index, by name, by list and by `all` meet on the same rows, so a change in the
// order of steps shows up in the result.
TEST(SwitchesFile, LinesApplyInOrderAndLaterOnesWin) {
    auto store = testing::LoadedStore(Boat());
    SwitchesError error;
    ASSERT_TRUE(ApplySwitchSteps(*store,
                                 Parsed("--wrap all\n--no-wrap Hull\n--skip Sail,Mast\n--add Sail\n--uvmap 1\n"
                                        "--no-uvmap 0\n--rename 3 Jib\n"),
                                 error));
    // The switches stand in the order Wrap, UVMap, Add. Sail, for example, gets Wrap from `all`,
    // loses Add to --skip, regains it from --add, keeps the UVMap of its file and ends up named
    // Jib.
    const RowEdits expected = {{"Hull", {0, 0, 1}}, {"Mast", {1, 1, 0}}, {"Hull", {0, 0, 1}}, {"Jib", {1, 1, 1}}};
    EXPECT_EQ(TakeRowEdits(*store), expected);
}

// The desktop's Save Switches: only what differs from the load is written, objects by name
// unless the name repeats, odd names quoted; the text read back gives the same rows.
TEST(SwitchesFile, WrittenRowsReadBackTheSame) {
    auto store = testing::LoadedStore(Boat());
    // The load came from memory, so the test sets the file name itself; the heading line shows it
    // without its folder.
    CopyText(store->LoadedFileName, "/models/boat.3ds");
    // Rows as loaded give the heading alone.
    EXPECT_EQ(SwitchesText(*store),
              "# Switches of boat.3ds for trivert-cli --switches and the TRIVERT desktop application.\n");

    // Against the load, Wrap is new on both Hulls, UVMap goes off on the first and on for Mast,
    // Sail loses Add, and objects 1 and 2 get new names.
    const RowEdits edited = {
        {"Hull", {1, 0, 1}}, {"Main mast's top", {0, 1, 1}}, {"a b", {1, 0, 1}}, {"Sail", {0, 1, 0}}};
    for (int i = 0; i < 4; ++i) PutRowEdit(*store, i, edited[static_cast<std::size_t>(i)]);
    const std::string text = SwitchesText(*store);
    // Hull occurs twice, so those objects are written as 0 and 2. Mast goes by its loaded name
    // even though it is renamed, since the text is meant for a new load.
    EXPECT_EQ(text,
              "# Switches of boat.3ds for trivert-cli --switches and the TRIVERT desktop application.\n"
              "--wrap 0,2\n"
              "--uvmap Mast\n"
              "--no-uvmap 0\n"
              "--skip Sail\n"
              "--rename Mast 'Main mast'\\''s top'\n"
              "--rename 2 'a b'\n");

    // Applied to a second load rather than the edited store, where the rows would already match.
    auto again = testing::LoadedStore(Boat());
    SwitchesError error;
    ASSERT_TRUE(ApplySwitchSteps(*again, Parsed(text), error)) << error.reason;
    EXPECT_EQ(TakeRowEdits(*again), edited);
}

// Each name goes through QuoteWord and back through the parser. Without quotes #hash would start a
// remark and the empty name would leave --rename a word short. The note behind each one checks
// that the quoted word ends where it should.
TEST(SwitchesFile, AwkwardNamesQuoteAndSplitBackAsTheyWere) {
    for (const std::string name :
         {"plain", "a b", "it's", "$HOME", "back\\slash", "\"dq\"", "#hash", "", "tab\there", "caf\xC3\xA9"}) {
        const std::vector<SwitchStep> steps = Parsed("--rename 0 " + QuoteWord(name) + "  # note");
        ASSERT_EQ(steps.size(), 1u) << name;
        EXPECT_EQ(steps[0].name, name);
    }
}

TEST(SwitchesFile, WordsThatSelectOneObject) {
    SceneStore store;
    // Only Mast can stand for itself. Hull repeats, 123 would read as an index, `all` selects
    // everything, a comma splits a selection and an empty name is no word, so these go by index.
    const char* names[] = {"Hull", "Hull", "123", "all", "a,b", "", "Mast"};
    store.ObjectCount = 7;
    for (int i = 0; i < 7; ++i) CopyText(store.Objects[i].Name, names[i]);
    const std::vector<std::string> expected = {"0", "1", "2", "3", "4", "5", "Mast"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ObjectWord(store, i), expected[static_cast<std::size_t>(i)]) << names[i];
        std::vector<int> objects;
        std::string message;
        // Whatever word was chosen must lead back to this one object.
        ASSERT_TRUE(ResolveSelection(store, ObjectWord(store, i), objects, message)) << message;
        EXPECT_EQ(objects, std::vector<int>{i});
    }
}

// Only the last extension of the file name is replaced: the dot in the folder set.a does not
// count, nor does the one that begins .ship.
TEST(SwitchesFile, LivesBesideTheSceneUnderItsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m/ship.3ds", "/m/ship.trivert"},         {"ship.3DS", "ship.trivert"},
        {"/m/set.a/ship", "/m/set.a/ship.trivert"}, {"/m/.ship", "/m/.ship.trivert"},
        {"/m/ship.old.3ds", "/m/ship.old.trivert"},
    };
    for (const auto& [scene, switches] : cases) EXPECT_EQ(SwitchesPathFor(scene), switches) << scene;
}

TEST(SwitchesFile, ReadsWhatItWroteAndRefusesWhatIsNoSwitchesFile) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trivert_switches_" + std::to_string(os::ProcessId()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "boat.trivert").string();
    ASSERT_TRUE(WriteSwitchesFile(path, "--wrap 0\n"));
    std::string text, reason;
    ASSERT_TRUE(ReadSwitchesFile(path, text, reason)) << reason;
    EXPECT_EQ(text, "--wrap 0\n");

    EXPECT_FALSE(ReadSwitchesFile((dir / "missing.trivert").string(), text, reason));
    EXPECT_EQ(reason, "cannot be opened for reading");
    // A folder given as the file is refused with the same reason as a missing file.
    EXPECT_FALSE(ReadSwitchesFile(dir.string(), text, reason));
    EXPECT_EQ(reason, "cannot be opened for reading");
    // 1048577 bytes, one past the limit. Filled with # it would be a single remark, so only its
    // size can be the cause.
    testing::WriteText(dir / "huge.trivert", std::string((std::size_t{1} << 20) + 1, '#'));
    EXPECT_FALSE(ReadSwitchesFile((dir / "huge.trivert").string(), text, reason));
    EXPECT_EQ(reason, "is larger than a switches file can be (1 MiB)");
    // Writing does not create missing folders.
    EXPECT_FALSE(WriteSwitchesFile((dir / "no-such-folder" / "x.trivert").string(), "--wrap 0\n"));
    std::filesystem::remove_all(dir);
}

// A refused file is copied whatever it holds (past the size a switches file may have, zero
// bytes included), over an earlier copy; a file that cannot be read leaves no copy.
TEST(SwitchesFile, KeptCopyHoldsEveryByteOfTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trivert_switches_kept_" + std::to_string(os::ProcessId()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ship.trivert").string();
    EXPECT_EQ(KeptSwitchesPathFor(path), path + "~");
    // The length 15 is given because the text holds a zero byte, where a plain C string would end.
    // The empty contents come last, so that they must replace a copy of over 1 MiB completely.
    const std::string contents[] = {std::string("--wrapp 0\n\0tail", 15), std::string((std::size_t{1} << 20) + 3, 'x'),
                                    std::string()};
    for (const std::string& bytes : contents) {
        testing::WriteText(path, bytes);
        ASSERT_TRUE(KeepSwitchesFile(path)) << bytes.size();
        EXPECT_EQ(testing::ReadAll(path + "~"), bytes) << bytes.size();
        EXPECT_EQ(testing::ReadAll(path), bytes) << "the file itself stays";
    }
    std::filesystem::remove(path + "~");
    EXPECT_FALSE(KeepSwitchesFile((dir / "missing.trivert").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.trivert~"));
    std::filesystem::remove_all(dir);
}

// Reload: each object of the new load takes, by name, what the user changed in the object of
// that name (the k-th of a name the k-th); what was never changed follows the new file.
TEST(RowEdits, CarriedByNameToANewLoadOfTheScene) {
    auto before = testing::LoadedStore(Boat());
    // Starting from the rows as loaded, only the fields set below count as changes by the user.
    RowEdits edits = LoadedRowEdits(*before);
    edits[0] = {"Front", {1, 1, 1}};  // Wrap on, renamed; UVMap as the file gave it
    // Mast loses Add, and below the second Hull, which has no texture coordinates, gains UVMap.
    edits[1].Switches.Add = 0;
    edits[2].Switches.UVMap = 1;
    // The new version: Sail gone, Boom new, the first Hull without texture coordinates now.
    auto after = testing::LoadedStore(
        File({Mdata({Part("Mast", false), Part("Hull", false), Part("Boom", false), Part("Hull", false)})}));
    const CarriedEdits carried = CarryEditsByName(*before, edits, *after);
    // The first Hull carries its new name and Wrap, but its untouched UVMap falls to 0 with the
    // new file. The second Hull keeps the UVMap set by hand, Mast stays skipped at its new index,
    // and Boom is as loaded.
    const RowEdits expected = {{"Mast", {0, 0, 0}}, {"Front", {1, 0, 1}}, {"Boom", {0, 0, 1}}, {"Hull", {0, 1, 1}}};
    EXPECT_EQ(carried.edits, expected);
    EXPECT_EQ(carried.vanished, std::vector<std::string>{"Sail"});
    // Sail vanished without a change by the user, so nothing was lost; once its Wrap is edited
    // below, the flag turns true.
    EXPECT_FALSE(carried.vanishedEdited);
    edits[3].Switches.Wrap = 1;
    EXPECT_TRUE(CarryEditsByName(*before, edits, *after).vanishedEdited);
}

TEST(RowEdits, NamesAreCutOnCharacterBoundaries) {
    // A name keeps at most 19 bytes. A two-byte character that would begin at byte 19 is dropped
    // whole, leaving 18, since half of it would not be valid UTF-8.
    EXPECT_EQ(CutName(std::string(25, 'x')), std::string(19, 'x'));
    EXPECT_EQ(CutName(std::string(18, 'a') + "\xC3\xA9"), std::string(18, 'a'));  // 18 + 2 bytes
    EXPECT_EQ(CutName("short"), "short");
}

}  // namespace
}  // namespace trivert
