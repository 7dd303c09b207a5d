// Wavefront OBJ files as artists write them, opened from disk as the Open command does:
// junk lines skipped and reported once, comments after statements, continued lines, names
// with spaces, byte-order marks, every kind of line end, UTF-16 text, materials written in
// the OBJ file itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "load/LoadScene.h"
#include "scene/SceneStore.h"
#include "support/LoadHelpers.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// One object as the store holds it: name, material ("NULL" for none), faces.
struct ObjectSeen {
    std::string name;
    std::string material;
    int faces;
    // Memberwise equality lets a test compare whole lists of objects at once, so a wrong name,
    // material, face count or order each fails it.
    bool operator==(const ObjectSeen&) const = default;
};

void PrintTo(const ObjectSeen& o, std::ostream* os) {
    *os << o.name << "/" << o.material << "/" << o.faces;
}

// Lists the objects in the order of their slots in the store, so the expected lists below fix that
// order as well. The names are copied into strings that the result owns.
std::vector<ObjectSeen> ObjectsOf(const SceneStore& store) {
    std::vector<ObjectSeen> seen;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        // The material is taken as the store has it: an object without one carries the text
        // "NULL", which the cases expect literally.
        seen.push_back({std::string(TextView(o.Name)), std::string(TextView(o.MaterialName)), o.NumFaces});
    }
    return seen;
}

// Vertices 1 to 4, going round a unit square. The text ends with a line end, so a statement can be
// appended directly.
const std::string SQUARE = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// The text as UTF-16 with its byte-order mark (ASCII text only).
std::string Utf16(const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The braces build a string of exactly two characters, zero byte included; a literal such as
    // "\0v" would end at its zero. 'v' becomes 00 76 in big-endian order and 76 00 in
    // little-endian.
    for (const char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the same "\n" again and never end. `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct QuirkCase {
    const char* what;
    std::string obj;                           // written as model.obj
    std::map<std::string, std::string> files;  // written beside it
    // In store order.
    std::vector<ObjectSeen> objects;
    // Compared in full; empty means that the load has nothing to report.
    std::string detail;  // the load's Detail()
};

// The second name holds a space, which an object's material shows as an underscore: Red_Color.
const std::string COLOURS = "newmtl red\nKd 1 0 0\n\nnewmtl Red Color\nKd 1 0.5 0\n";

std::vector<QuirkCase> QuirkCases() {
    const std::string box = "mtllib m.mtl\n" + SQUARE + "o box\nusemtl red\nf 1 2 3\n";
    const std::string contributed =
        "# teapot.obj\n#\n# a classic model\n#\n#\n#\n#\n#\n#\n#\n#\n#\n"
        "$ Contributed to the public domain by a very generous modeller long ago\n" +
        SQUARE + "f 1 2 3\n";
    // The quad counts as two faces. The second object uses vertices 1 to 3 again, as OBJ indices
    // run through the whole file and do not restart at an object.
    const std::string lineEnds = "o first\n" + SQUARE + "f 1 2 3 4\no second\nf 1 2 3\n";
    const std::vector<ObjectSeen> endsSeen = {{"first", "NULL", 2}, {"second", "NULL", 1}};
    // In the first case the faces before and after "usemtl ghost" join in one red object of two
    // faces, and the ghost's face stands alone. In the CR case the replacement is done before the
    // last part is added, so "newmtl Blue" follows a CR and the file's one LF comes after it. A
    // new case must not put a hexadecimal digit right after a byte-order mark's \xBF, as the
    // escape would take it in.
    return {
        {"usemtl naming no material: an object of its own, without material",
         box + "usemtl ghost\nf 1 3 4\nusemtl red\nf 2 3 4\n",
         {{"m.mtl", COLOURS}},
         {{"box", "red", 2}, {"box", "NULL", 1}},
         ""},
        {"junk first line",
         "hello there\n" + SQUARE + "f 1 2 3\n",
         {},
         {{"model", "NULL", 1}},
         "skipped 1 line it could not read: line 1 \"hello there\""},
        {"materials written inline, first",
         "newmtl Blue\nKa 0.5 0.5 0.5\nKd 0 0.5 0.7\n\nusemtl Blue\ng Ico\n" + SQUARE + "f 1 2 3\n",
         {},
         {{"Ico", "Blue", 1}},
         ""},
        {"materials written inline after a CR line end, in a file that has an LF too",
         Replaced("o box\n" + SQUARE + "usemtl Blue\nf 1 2 3\nnewmtl Blue", "\n", "\r") + "\nKd 0 0.5 0.7\r",
         {},
         {{"box", "Blue", 1}},
         ""},
        {"stray header on line 13",
         contributed,
         {},
         {{"model", "NULL", 1}},
         "skipped 1 line it could not read: line 13 \"$ Contributed to the public domain by a...\""},
        {"comment continued with a backslash",
         "# Blender \\\n www.\\\nblender.\\\norg\n" + SQUARE + "f 1 2 3\n",
         {},
         {{"model", "NULL", 1}},
         ""},
        {"statement continued with a backslash",
         "v 0 \\\n  0 0\nv 1 0 0\nv 0 1 0\nf 1 \\\n 2 3\n",
         {},
         {{"model", "NULL", 1}},
         ""},
        {"comment after a face", SQUARE + "f 1 2 3 # note\nf 1 3 4#note\n", {}, {{"model", "NULL", 2}}, ""},
        {"comment after a group name",
         "g Cube # note\no  Lid\t# note\n" + SQUARE + "f 1 2 3\n",
         {},
         {{"Lid", "NULL", 1}},
         ""},
        {"comment after usemtl and mtllib",
         "mtllib m.mtl # note\n" + SQUARE + "g Cube # note\nusemtl red # note\nf 1 2 3\n",
         {{"m.mtl", COLOURS}},
         {{"Cube", "red", 1}},
         ""},
        {"names with spaces",
         "mtllib my materials.mtl\n" + SQUARE + "g Cube\nusemtl Red Color\nf 1 2 3\n",
         {{"my materials.mtl", COLOURS}},
         {{"Cube", "Red_Color", 1}},
         ""},
        {"mtllib listing files apart",
         "mtllib gone.mtl m.mtl\n" + SQUARE + "usemtl red\nf 1 2 3\n",
         {{"m.mtl", COLOURS}},
         {{"model", "red", 1}},
         "left out the materials of gone.mtl, which was not found"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFo first\n" + SQUARE + "f 1 2 3\n", {}, {{"first", "NULL", 1}}, ""},
        {"CRLF line ends", Replaced(lineEnds, "\n", "\r\n"), {}, endsSeen, ""},
        {"CR line ends", Replaced(lineEnds, "\n", "\r"), {}, endsSeen, ""},
        {"UTF-16 little-endian", Utf16(lineEnds, false), {}, endsSeen, ""},
        {"UTF-16 big-endian, CRLF", Utf16(Replaced(lineEnds, "\n", "\r\n"), true), {}, endsSeen, ""},
        {"material file with comments and a byte-order mark",
         "mtllib m.mtl\n" + SQUARE + "usemtl red\nf 1 2 3\n",
         {{"m.mtl", "\xEF\xBB\xBFnewmtl   red # note\r\nKd 1 0 0\r\n"}},
         {{"model", "red", 1}},
         ""},
    };
}

class ObjQuirks : public testing::TestFolder {
protected:
    ObjQuirks() : TestFolder("trivert_obj_quirks_") {}
    void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the line ends and zero bytes as given. The stream is a temporary, so
        // the file is closed before the load reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

TEST_F(ObjQuirks, EachQuirkGivesTheObjectsTheFileHolds) {
    for (const QuirkCase& c : QuirkCases()) {
        // A material file left by an earlier case could otherwise be found by a later one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("model.obj", c.obj);
        for (const auto& [name, text] : c.files) Write(name, text);
        auto store = std::make_unique<SceneStore>();
        const IoResult result = LoadSceneFile(*store, (dir / "model.obj").string());
        // A refused file ends the whole test here, while a mismatch below lets the remaining cases
        // run.
        ASSERT_TRUE(result.Ok()) << c.what << ": " << result.Detail();
        EXPECT_EQ(ObjectsOf(*store), c.objects) << c.what;
        EXPECT_EQ(result.Detail(), c.detail) << c.what;
    }
}

// Skipped lines are counted over the whole file; the note quotes the first one and comes
// after what was left out.
TEST_F(ObjQuirks, SkippedLinesAreCountedAndTheFirstQuoted) {
    Write("junk.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nc 1 2\n\tpl -1 -2 \x01\nl 1 2\nf 1 2 3\nfoo\n");
    auto store = std::make_unique<SceneStore>();
    const IoResult result = LoadSceneFile(*store, (dir / "junk.OBJ").string());
    ASSERT_TRUE(result.Ok()) << result.Detail();
    EXPECT_EQ(store->ObjectCount, 1);
    EXPECT_EQ(result.Detail(),
              "left out 1 line segment; skipped 3 lines it could not read, the first: line 4 \"c 1 2\"");
}

// A file named .obj is read as OBJ whatever its first line; it is refused only when it holds
// no OBJ statement at all, or binary data, and then says so.
TEST_F(ObjQuirks, RefusesOnlyWhatHoldsNoObjText) {
    // The text is a string with an explicit length because the last case holds a zero byte. As a
    // plain literal it would end after "v 0 0 0", a valid vertex. Byte 7 in its message is counted
    // from 0. Material statements alone do not make a file OBJ.
    const struct {
        std::string text;
        std::string detail;
    } cases[] = {
        {"", "not Wavefront OBJ text: none of its lines is an OBJ statement"},
        {"hello\nworld\n", "not Wavefront OBJ text: none of its lines is an OBJ statement"},
        {"newmtl red\nKd 1 0 0\n", "not Wavefront OBJ text: none of its lines is an OBJ statement"},
        {std::string("v 0 0 0\0\x01", 9),
         "not Wavefront OBJ text: a zero byte at byte 7 (binary data, or UTF-16 text "
         "without a byte-order mark)"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so the folder needs no clearing.
        Write("model.obj", c.text);
        auto store = std::make_unique<SceneStore>();
        const IoResult result = LoadSceneFile(*store, (dir / "model.obj").string());
        EXPECT_EQ(result.Status(), IoStatus::Failed) << c.text;
        EXPECT_EQ(result.Detail(), c.detail);
        // A refused file leaves no object behind in the store.
        EXPECT_EQ(store->ObjectCount, 0);
    }
}

}  // namespace
}  // namespace trivert
