#include "cli/CliApp.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/CliTexture.h"
#include "export/Writers.h"
#include "import3ds/Load3ds.h"
#include "preview/Preview.h"
#include "preview/PreviewPng.h"
#include "preview/TextureLookup.h"
#include "scene/Platform.h"
#include "scene/SceneStore.h"

namespace trivert {

namespace {

// Error boxes become lines on standard error: the box's title, a colon, its text.
class ConsolePlatform : public Platform {
public:
    void ShowErrorBox(const char* text) override {
        std::fprintf(stderr, "%s: %s\n", ERROR_BOX_TITLE, text);
        errorShown = true;
    }
    void SetWindowTitle(const char*) override {}
    void RebuildObjectList() override {}

    bool errorShown = false;
};

enum class Action { Wrap, NoWrap, UVMap, NoUVMap, Add, Skip, Include, Zeb, Render };

struct Step {
    Action action;
    std::string argument;
    std::string output = {};  // --render: the picture's path
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "trivert-cli: %s (see --help)\n", message.c_str());
    return 2;
}

// Resolves SEL ("all", or comma-separated indices and names) into object indices.
// Returns false with a message when a token names no loaded object.
bool ResolveSelection(const SceneStore& store, const std::string& sel, std::vector<int>& indices,
                      std::string& message) {
    indices.clear();
    if (sel == "all") {
        for (int i = 0; i < store.ObjectCount; ++i) indices.push_back(i);
        return true;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = sel.find(',', start);
        const std::string token = sel.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (token.empty()) {
            message = "empty object in selection '" + sel + "'";
            return false;
        }
        if (token.find_first_not_of("0123456789") == std::string::npos) {
            // An index; object names never begin with a digit.
            long long value = 0;
            for (char ch : token) {
                value = value * 10 + (ch - '0');
                if (value >= store.ObjectCount) break;
            }
            if (value >= store.ObjectCount) {
                message = "object index " + token + " out of range (" + std::to_string(store.ObjectCount) +
                          " objects loaded)";
                return false;
            }
            indices.push_back(static_cast<int>(value));
        } else {
            bool found = false;
            for (int i = 0; i < store.ObjectCount; ++i) {
                if (TextView(store.Objects[i].Name) == token) {
                    indices.push_back(i);
                    found = true;
                }
            }
            if (!found) {
                message = "no loaded object is named '" + token + "'";
                return false;
            }
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

void PrintInfo(const SceneStore& store) {
    std::printf("%s\n\n%d OBJECTS    %d MATERIALS    %d VERTICES    %d FACES\n", store.LoadedFileName,
                store.ObjectCount, store.MaterialCount, store.TotalVertices, store.TotalFaces);
}

const char* YesNo(int value) { return value != 0 ? "Yes" : "No"; }

void PrintList(const SceneStore& store) {
    for (int i = 0; i < store.ObjectCount; ++i) {
        const ObjectRow& row = store.Rows[i];
        std::printf("%d\t%s\t%s\t%d\t%d\t%s\t%s\t%s\n", i, row.Name, row.Material, row.Vertices, row.Faces,
                    YesNo(row.Wrap), YesNo(row.UVMap), YesNo(row.Add));
    }
}

void ApplySwitch(SceneStore& store, Action action, const std::vector<int>& indices) {
    for (int i : indices) {
        ObjectRow& row = store.Rows[i];
        switch (action) {
            case Action::Wrap: row.Wrap = 1; break;
            case Action::NoWrap: row.Wrap = 0; break;
            case Action::UVMap: row.UVMap = 1; break;
            case Action::NoUVMap: row.UVMap = 0; break;
            case Action::Add: row.Add = 1; break;
            case Action::Skip: row.Add = 0; break;
            default: break;
        }
    }
}

// How --render draws: textured or flat, as loaded or as the next save writes it.
struct RenderSettings {
    bool textured = false;
    bool asWritten = false;
    bool noSeams = false;
};

// Draws one object into a PNG; with a texture, says on standard output which image it
// found (or why the checker stands in).
void RenderStep(const SceneStore& store, int object, const std::string& output, const RenderSettings& settings,
                Platform& platform) {
    PreviewOptions options;
    options.AsWritten = settings.asWritten;
    options.MarkSeams = !settings.noSeams;
    ObjectTexture texture;
    if (settings.textured) {
        texture = LoadObjectTexture(store, object, DecodeImageFile);
        options.Texture = &texture.Texture;
        std::printf("%s: texture %s\n", std::string(TextView(store.Objects[object].Name)).c_str(), texture.Status.c_str());
        std::fflush(stdout);
    }
    PreviewImage image;
    image.Resize(640, 480);
    RenderObjectPreview(store, object, PreviewView{}, options, image);
    if (!WritePreviewPng(image, output)) platform.ShowErrorBox("Can't write this File");
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{"trivert-cli: converts a 3D Studio .3ds file into a C include file (.h) or a binary\n"
                 "chunk file (.zeb) for Vexalon applications, without a window.",
                 "trivert-cli"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    // Options are written the same way everywhere: on Windows too "/name" is a path, not an option.
    app.allow_windows_style_options(false);

    std::string input;
    bool info = false;
    bool list = false;
    app.add_option("INPUT", input, "The .3ds file to convert")->required();
    app.add_flag("--info", info, "Print the loaded path, an empty line, then the object, material, vertex and face counts");
    app.add_flag("--list", list, "Print one tab-separated line per object: index, name, material, vertices, faces, Wrap, UVMap, Add");

    struct OptionInfo {
        const char* name;
        Action action;
        const char* help;
        const char* type;
    };
    const OptionInfo optionTable[] = {
        {"--wrap", Action::Wrap, "Set Wrap for the selected objects", "SEL"},
        {"--no-wrap", Action::NoWrap, "Clear Wrap for the selected objects", "SEL"},
        {"--uvmap", Action::UVMap, "Set UVMap for the selected objects", "SEL"},
        {"--no-uvmap", Action::NoUVMap, "Clear UVMap for the selected objects", "SEL"},
        {"--add", Action::Add, "Set Add (export) for the selected objects", "SEL"},
        {"--skip", Action::Skip, "Clear Add for the selected objects", "SEL"},
        {"--include", Action::Include, "Save as C include file", "PATH"},
        {"--zeb", Action::Zeb, "Save as binary chunk file", "PATH"},
    };
    std::map<const CLI::Option*, Action> actions;
    std::vector<std::vector<std::string>> values(std::size(optionTable));
    for (std::size_t k = 0; k < std::size(optionTable); ++k) {
        CLI::Option* option = app.add_option(optionTable[k].name, values[k], optionTable[k].help)
                                  ->type_name(optionTable[k].type)
                                  ->expected(1)
                                  ->allow_extra_args(false)
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        actions[option] = optionTable[k].action;
    }
    // --render OBJECT PNG: two values per use.
    std::vector<std::string> renderValues;
    const CLI::Option* renderOption =
        app.add_option("--render", renderValues,
                       "Draw the object's preview (640 x 480, seam faces marked) into a PNG picture")
            ->type_name("OBJECT PNG")
            ->expected(2)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    RenderSettings renderSettings;
    app.add_flag("--textured", renderSettings.textured,
                 "--render draws the object textured with its material's image, looked up beside INPUT "
                 "(any letter case, other image extensions), or a numbered checker when none is found");
    app.add_flag("--as-written", renderSettings.asWritten,
                 "--render draws the object as the next save writes it: seams split on a copy when Wrap and "
                 "UVMap are set, untextured when UVMap is off");
    app.add_flag("--no-seams", renderSettings.noSeams, "--render leaves the faces that cross the texture seam unmarked");
    app.footer(
        "SEL is 'all', or a comma-separated list of object indices (0-based) and object names.\n"
        "Switches are applied in command-line order, then the saves and renders run in command-line\n"
        "order; each save splits texture seams first, as the desktop tool does. OBJECT is one\n"
        "object index or name.\n"
        "Exit status: 0 success, 1 an error was reported, 2 usage error.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    if (renderValues.size() % 2 != 0) return UsageError("--render needs an object and a picture path");

    // The options that take a value, in command-line order.
    std::vector<Step> steps;
    std::map<const CLI::Option*, std::size_t> used;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == renderOption) {
            // The parse order lists an option once per value taken: twice per --render.
            const std::size_t n = used[option]++;
            if (n % 2 == 0 && n + 1 < renderValues.size()) {
                steps.push_back({Action::Render, renderValues[n], renderValues[n + 1]});
            }
            continue;
        }
        auto found = actions.find(option);
        if (found == actions.end()) continue;
        const std::size_t k = used[option]++;
        const auto& results = option->results();
        if (k < results.size()) steps.push_back({found->second, results[k]});
    }

    auto store = std::make_unique<SceneStore>();
    ConsolePlatform platform;
    if (!StorePath(store->LoadedFileName, input)) {
        platform.ShowErrorBox("File name too long");
        return 1;
    }
    store->FileLoaded = 1;
    Load3dsFile(*store, platform);
    if (platform.errorShown) return 1;

    if (info) PrintInfo(*store);
    if (list) PrintList(*store);
    std::fflush(stdout);

    // Resolve every selection before anything changes.
    std::vector<std::vector<int>> selections(steps.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (steps[s].action == Action::Include || steps[s].action == Action::Zeb) continue;
        std::string message;
        if (!ResolveSelection(*store, steps[s].argument, selections[s], message)) return UsageError(message);
        if (steps[s].action == Action::Render && selections[s].size() != 1) {
            return UsageError("--render draws one object, not '" + steps[s].argument + "'");
        }
    }
    for (std::size_t s = 0; s < steps.size(); ++s) ApplySwitch(*store, steps[s].action, selections[s]);

    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        if (step.action == Action::Include) {
            if (!StorePath(store->IncludeFileName, step.argument)) {
                platform.ShowErrorBox("File name too long");
                continue;
            }
            WriteIncludeFile(*store, platform);
        } else if (step.action == Action::Zeb) {
            if (!StorePath(store->BinaryFileName, step.argument)) {
                platform.ShowErrorBox("File name too long");
                continue;
            }
            WriteBinaryFile(*store, platform);
        } else if (step.action == Action::Render) {
            // One object, checked above.
            RenderStep(*store, selections[s].at(0), step.output, renderSettings, platform);
        }
    }
    return platform.errorShown ? 1 : 0;
}

}  // namespace trivert
