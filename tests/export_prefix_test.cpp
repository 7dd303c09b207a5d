// --prefix: every name the include file defines at file scope starts with the prefix (its
// constants with the prefix upper-cased), the name picking judges the prefixed names, the
// headers of every real scene each under its own prefix link into one program (two of them
// in one C file) and fill their own tables with the counts of their binary files, and a
// prefix that cannot start a C identifier is a usage error of trivert-cli and of a switches
// file.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/IdentifierNames.h"
#include "save/Save.h"
#include "scene/StoreQueries.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"
#include "support/Manifest.h"
#include "support/Process.h"
#include "support/TestFolder.h"
#include "support/ZebReader.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// Picked constants and references come back with the upper-cased prefix on them, but object names
// come back without it, although the prefixed form decides whether they are valid and free.
TEST(PrefixedNames, PickingJudgesThePrefixedNames) {
    struct Case {
        const char* what;
        std::string_view prefix;
        std::vector<std::string_view> materials;
        std::vector<ObjectName> objects;
        std::vector<std::string> constants, names, references;
    };
    // With the prefix "t", the object "rue" would have the constant TRUE, which is taken, so it
    // becomes rue_0, while "rue2" gives TRUE2 and stays. With "p", the name "3D" is judged as p3D,
    // a valid identifier, and needs no suffix. With "a_", the material "M_NULL" gives A_M_M_NULL,
    // which differs from the file's own A_M_NULL, so it is kept as well.
    const Case cases[] = {
        {"plain names keep their form",
         "ship_",
         {"Wood"},
         {{"Box01", true, "Wood"}, {"Lens", true, "NULL"}},
         {"SHIP_M_Wood"},
         {"Box01", "Lens"},
         {"SHIP_M_Wood", "SHIP_M_NULL"}},
        {"a name valid only after the prefix is kept", "p", {}, {{"3D", true, "NULL"}}, {}, {"3D"}, {"PM_NULL"}},
        // The object's "NULL" names material 0, as the binary file's lookup finds it.
        {"the prefixed file constants are taken",
         "ship_",
         {"NULL"},
         {{"num_meshes", true, "NULL"}},
         {"SHIP_M_NULL_0"},
         {"num_meshes_0"},
         {"SHIP_M_NULL_0"}},
        {"the constants the program defines stay taken",
         "t",
         {},
         {{"rue", true, "NULL"}, {"rue2", true, "NULL"}},
         {},
         {"rue_0", "rue2"},
         {"TM_NULL", "TM_NULL"}},
        {"unprefixed M_NULL is free under a prefix",
         "a_",
         {"M_NULL"},
         {{"NUM_MESHES", true, "M_NULL"}},
         {"A_M_M_NULL"},
         {"NUM_MESHES_0"},
         {"A_M_M_NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IncludeNames picked = PickIncludeNames(c.materials, c.objects, c.prefix);
        EXPECT_EQ(picked.materialConstants, c.constants);
        EXPECT_EQ(picked.objectNames, c.names);
        EXPECT_EQ(picked.materialReferences, c.references);
    }
}

// The names the include file defines at file scope, by the lines that define them.
std::vector<std::string> DefinedNames(const std::string& header) {
    std::vector<std::string> names;
    std::istringstream in(header);
    // Skips blanks from the given position and takes the run of identifier characters there, so
    // the name ends at a bracket, a blank or a semicolon. The cast matters because isalnum is
    // undefined for a negative char.
    const auto word = [](const std::string& line, std::size_t from) {
        const std::size_t begin = line.find_first_not_of(" \t", from);
        std::size_t end = begin;
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
        return line.substr(begin, end - begin);
    };
    for (std::string line; std::getline(in, line);) {
        for (const char* start : {"#define ", "int ", "float ", "void ", "struct ", " struct "}) {
            // rfind with position 0 only matches at the start of the line, so lines indented more
            // deeply, such as struct members, are not taken for file-scope names. " struct " has
            // its own entry for a definition that begins with one blank.
            if (line.rfind(start, 0) == 0) names.push_back(word(line, std::string_view(start).size()));
        }
        // The tables the struct declarations define: "} MatInfo[8] = {", "} Mesh[5];".
        const std::size_t close = line.find("} ");
        // The bracket after the brace marks a table, so other lines with "} " in them add nothing.
        // The offset of 2 steps over the brace and its blank: "} Mesh[5];" yields Mesh.
        if (close != std::string::npos && line.find('[', close) != std::string::npos)
            names.push_back(word(line, close + 2));
    }
    return names;
}

class PrefixFiles : public testing::TestFolder {
protected:
    PrefixFiles() : TestFolder("trivert_prefix_") {}

    // The store of a real scene, loaded, with every switch on.
    static std::unique_ptr<SceneStore> Loaded(const std::string& file) {
        auto store = std::make_unique<SceneStore>();
        // A failed load is reported with EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_TRUE(testing::LoadPath(*store, testing::TestDataPath(file)).errors.empty()) << file;
        // Turning Add on for each live object means none is left out, whatever the scene file
        // says, so the names of all of them reach the header.
        for (int i = 0; i < LiveObjectCount(*store); ++i) {
            store->Rows[i].UVMap = 1;
            store->Rows[i].Wrap = 1;
            store->Rows[i].Add = 1;
        }
        return store;
    }
};

TEST_F(PrefixFiles, EveryDefinedNameCarriesThePrefix) {
    const auto store = Loaded("assimp/test1.3ds");
    // The prefix is part of the store, so it has to be set before the save.
    store->IncludePrefix = "ship_";
    ASSERT_TRUE(SaveIncludeFile(*store, (dir / "ship.h").string()).Ok());
    const std::string header = testing::ReadAll(dir / "ship.h");
    const std::vector<std::string> names = DefinedNames(header);
    // Without a lower bound, the loop below would pass on an empty list if DefinedNames recognised
    // no line.
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) {
        // Both spellings are right: variables, functions and struct tags carry the prefix as
        // given, constants carry it upper-cased.
        EXPECT_TRUE(name.rfind("ship_", 0) == 0 || name.rfind("SHIP_", 0) == 0) << name;
    }
    for (const char* used : {"ship_CreateMeshesArray", "SHIP_NUM_MESHES", "ship_TagMeshes", "ship_TagMatInfo",
                             "ship_GroupCenter", "ship_NumMaterials", "SHIP_M_NULL", "// End of ship_Faces_"}) {
        EXPECT_NE(header.find(used), std::string::npos) << used;
    }
}

// The C file of one scene: its header and a function printing what its table holds.
std::string SceneFunction(const std::string& prefix) {
    // The function fills the mesh table before it reads it, then prints one line in the format of
    // ZebLine. For the prefix ship_ and two exported objects of 12 and 8 faces, that line is
    // "ship_ 2 12 8". Entries without vertices add no number.
    std::string upper = prefix;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "void Print_" + prefix + "(void) {\n    int i;\n    " + prefix + "CreateMeshesArray();\n    printf(\"" +
           prefix + " %d\", " + upper + "NUM_MESHES);\n    for (i = 0; i < " + upper + "NUM_MESHES; ++i) if (" +
           prefix + "Mesh[i].Vertex != NULL) printf(\" %d\", " + prefix +
           "Mesh[i].NumFaces);\n    printf(\"\\n\");\n}\n";
}

// stdio.h already defines NULL, and defining it differently without the #undef would draw a
// warning that -Werror turns into an error. This text has to come before the generated headers in
// each C file.
const char* const C_FILE_START =
    "#include <stdio.h>\n#define TRUE 1\n#define FALSE 0\n#undef NULL\n#define NULL ((void *)0)\n";

// What the function of a scene prints, from its binary file: the object count, then the
// face count of each exported object.
std::string ZebLine(const std::string& prefix, int objects, const std::string& zebBytes) {
    std::string line = prefix + " " + std::to_string(objects);
    for (const testing::ZebChunk& chunk : testing::ReadZeb(zebBytes).chunks) {
        // The numbers are added in the order of the chunks, so the line only matches when the
        // binary file lists its objects in the order of the include file's mesh table.
        if (chunk.id == 15) line += " " + std::to_string(chunk.Int(4));
    }
    return line + "\n";
}

TEST_F(PrefixFiles, EveryRealSceneLinksIntoOneProgram) {
    if (std::string_view(TRIVERT_C_COMPILER).empty()) GTEST_SKIP() << "no C compiler for the machine the tests run on";
    std::vector<std::string> files = testing::LoadableScenes();
    // test1 and gemini once more, both in one C file.
    files.push_back("assimp/test1.3ds");
    files.push_back("celestia/gemini.3ds");
    // The scenes in separate C files clash at link time if two of them share an external name; the
    // two in shared.c already clash in the compiler. With -Werror, a constant redefined with
    // another value stops the build as well.
    std::vector<std::string> command = {TRIVERT_C_COMPILER,
                                        "-std=c99",
                                        "-Wall",
                                        "-Wextra",
                                        "-Werror",
                                        "-Wno-missing-braces",
                                        "-Wno-missing-field-initializers",
                                        "-o",
                                        (dir / "program").string()};
    std::string main = "#include <stdio.h>\n";
    std::string mainBody = "int main(void) {\n";
    std::string expected;
    // Index of the first of the two scenes added above. With 10 files it is 8: scenes 0 to 7 get
    // the prefixes scene0_ to scene7_ and a C file each, while 8 and 9 become ship_ and sat_ in
    // shared.c.
    const std::size_t shared = files.size() - 2;
    std::string sharedFile = C_FILE_START;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string prefix = (k < shared ? "scene" + std::to_string(k) : k == shared ? "ship" : "sat") + "_";
        const auto store = Loaded(files[k]);
        store->IncludePrefix = prefix;
        ASSERT_TRUE(SaveIncludeFile(*store, (dir / (prefix + ".h")).string()).Ok()) << files[k];
        ASSERT_TRUE(SaveBinaryFile(*store, (dir / (prefix + ".zeb")).string()).Ok()) << files[k];
        // The expected line comes from the binary file of the same store, so the two exporters are
        // checked against each other. It is added in the same pass as the call in mainBody, which
        // keeps the program's output in the same order.
        expected += ZebLine(prefix, store->ObjectCount, testing::ReadAll(dir / (prefix + ".zeb")));
        main += "void Print_" + prefix + "(void);\n";
        mainBody += "    Print_" + prefix + "();\n";
        const std::string part = "#include \"" + prefix + ".h\"\n" + SceneFunction(prefix);
        if (k < shared) {
            // The temporary stream closes at the end of the statement, so the file is complete on
            // disk before the compiler runs.
            std::ofstream(dir / (prefix + ".c")) << C_FILE_START << part;
            command.push_back((dir / (prefix + ".c")).string());
        } else {
            sharedFile += part;
        }
    }
    std::ofstream(dir / "shared.c") << sharedFile;
    std::ofstream(dir / "main.c") << main << mainBody << "    return 0;\n}\n";
    command.push_back((dir / "shared.c").string());
    command.push_back((dir / "main.c").string());
    const testing::ProcessResult compiled = testing::RunProcess(command, dir.string());
    ASSERT_EQ(compiled.status, 0) << compiled.err.substr(0, 4000);
    EXPECT_EQ(compiled.err, "") << "the compiler warned";
    const testing::ProcessResult run = testing::RunProcess({(dir / "program").string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST_F(PrefixFiles, CliRefusesAPrefixThatStartsNoIdentifier) {
    const std::string input = testing::TestDataPath("assimp/test1.3ds");
    const std::string tail =
        " is not the start of a C identifier: it needs a letter or _ first, then letters, "
        "digits and _ only";
    // In turn: a leading digit, nothing at all, a wrong character after a good start, a blank
    // inside, bytes outside ASCII, and the dollar sign, which some compilers accept in identifiers
    // though standard C does not require it.
    for (const char* prefix : {"1ship", "", "ship-", "a b", "\xC3\xA9t\xC3\xA9", "$x"}) {
        SCOPED_TRACE(prefix);
        const testing::ProcessResult cli = testing::RunProcess(
            {TRIVERT_CLI_PATH, "--prefix", prefix, "--include", (dir / "out.h").string(), input}, dir.string());
        EXPECT_EQ(cli.status, 2);
        EXPECT_EQ(cli.err, "trivert-cli: --prefix '" + std::string(prefix) + "'" + tail + " (see --help)\n");
        // A refused prefix must leave no output behind. The run below uses the same path, so a
        // file left by this one would blur its result.
        EXPECT_FALSE(fs::exists(dir / "out.h"));

        // The prefix stands on the second line so that the ":2:" in the message proves the line is
        // counted. The quotes keep the empty prefix and "a b" as one value each.
        testing::WriteText(dir / "scene.trivert", "--optimize\n--prefix '" + std::string(prefix) + "'\n");
        const testing::ProcessResult file =
            testing::RunProcess({TRIVERT_CLI_PATH, "--switches", (dir / "scene.trivert").string(), "--include",
                                 (dir / "out.h").string(), input},
                                dir.string());
        EXPECT_EQ(file.status, 2);
        EXPECT_EQ(file.err, "trivert-cli: " + (dir / "scene.trivert").string() + ":2: --prefix '" +
                                std::string(prefix) + "'" + tail + " (see --help)\n");
        EXPECT_FALSE(fs::exists(dir / "out.h"));
    }
}

// A prefix from a switches file, and the command line's after it.
TEST_F(PrefixFiles, CliTakesThePrefixFromTheSwitchesFileAndTheCommandLine) {
    const std::string input = testing::TestDataPath("assimp/test1.3ds");
    testing::WriteText(dir / "scene.trivert", "--prefix from_file_\n");
    // The given options come after --switches, so a prefix among them is the later one and has to
    // win over the file's.
    const auto header = [&](std::vector<std::string> options) {
        std::vector<std::string> argv = {TRIVERT_CLI_PATH, "--switches", (dir / "scene.trivert").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"--include", (dir / "out.h").string(), input});
        const testing::ProcessResult run = testing::RunProcess(argv, dir.string());
        EXPECT_EQ(run.status, 0) << run.err;
        return testing::ReadAll(dir / "out.h");
    };
    EXPECT_NE(header({}).find("void from_file_CreateMeshesArray (void)"), std::string::npos);
    // This prefix has no underscore at its end, which shows that nothing is put between prefix and
    // name: NUM_MESHES becomes GIVENNUM_MESHES.
    const std::string given = header({"--prefix", "Given"});
    EXPECT_NE(given.find("void GivenCreateMeshesArray (void)"), std::string::npos);
    EXPECT_NE(given.find("#define GIVENNUM_MESHES "), std::string::npos);
}

}  // namespace
}  // namespace trivert
