#include "cli/CliApp.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "TrivertVersion.h"
#include "cli/ProgressReport.h"
#include "imagedecode/ImageDecode.h"
#include "load/LoadScene.h"
#include "preview/Preview.h"
#include "preview/PreviewPng.h"
#include "preview/TextureLookup.h"
#include "save/Save.h"
#include "scene/IoResult.h"
#include "scene/ObjectSelection.h"
#include "scene/SceneStore.h"
#include "scene/SwitchesFile.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Error boxes become lines on standard error: the box's title, a colon, its text.
void ReportError(const char* text) { std::fprintf(stderr, "%s: %s\n", ERROR_BOX_TITLE, text); }

// Shows a failed load or save; returns whether it succeeded. A step stopped by Ctrl+C says
// nothing: the program ends by that signal.
bool Reported(const IoResult& result) {
    if (!result.Ok() && result.Status() != IoStatus::Cancelled) ReportError(result.Message());
    return result.Ok();
}

enum class Action { Wrap, NoWrap, UVMap, NoUVMap, Add, Skip, Rename, Include, Zeb, Render };

struct Step {
    Action action;
    std::string argument;
    std::string second = {};  // --render: the picture's path; --rename: the new name
};

bool IsSwitch(Action action) { return action != Action::Include && action != Action::Zeb && action != Action::Render; }

// A switch option of the command line as the step a switches file line gives.
SwitchStep AsSwitchStep(const Step& step) {
    static constexpr SwitchAction actions[] = {SwitchAction::Wrap, SwitchAction::NoWrap, SwitchAction::UVMap,
                                               SwitchAction::NoUVMap, SwitchAction::Add, SwitchAction::Skip,
                                               SwitchAction::Rename};
    return {actions[static_cast<int>(step.action)], step.argument, step.second, 0};
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "trivert-cli: %s (see --help)\n", message.c_str());
    return 2;
}

void PrintInfo(const SceneStore& store) {
    std::printf("%s\n\n%d OBJECTS    %d MATERIALS    %d VERTICES    %d FACES\n", store.LoadedFileName,
                store.ObjectCount, store.MaterialCount, store.TotalVertices, store.TotalFaces);
}

const char* YesNo(int value) { return value != 0 ? "Yes" : "No"; }

void PrintList(const SceneStore& store) {
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const ObjectRow& row = store.Rows[i];
        std::printf("%d\t%s\t%s\t%d\t%d\t%s\t%s\t%s\n", i, row.Name, row.Material, row.Vertices, row.Faces,
                    YesNo(row.Wrap), YesNo(row.UVMap), YesNo(row.Add));
    }
}

// How --render draws: textured or flat, as loaded or as the next save writes it.
struct RenderSettings {
    bool textured = false;
    bool asWritten = false;
    bool noSeams = false;
};

// Draws one object into a PNG; with a texture, says on standard output which image it
// found (or why the checker stands in). Returns false when the picture was not written.
bool RenderStep(const SceneStore& store, int object, const std::string& output, const RenderSettings& settings) {
    PreviewOptions options;
    options.AsWritten = settings.asWritten;
    options.MarkSeams = !settings.noSeams;
    ObjectTexture texture;
    if (settings.textured) {
        texture = LoadObjectTexture(store, object, DecodeImageFile, DecodeImageBytes);
        options.Texture = &texture.Texture;
        std::printf("%s: texture %s\n", std::string(TextView(store.Objects[object].Name)).c_str(), texture.Status.c_str());
        std::fflush(stdout);
    }
    PreviewImage image;
    image.Resize(640, 480);
    RenderObjectPreview(store, object, PreviewView{}, options, image);
    if (WritePreviewPng(image, output)) return true;
    ReportError("Can't write this File");
    return false;
}

// What the command line asks for.
struct CliRequest {
    std::string input;
    std::string switchesFile;  // --switches: applied before the switch options
    bool info = false;
    bool list = false;
    bool progress = false;
    RenderSettings render;
    std::vector<Step> steps;  // the options that take a value, in command-line order
};

// The options that take a value, and where CLI11 leaves their values. --rename and
// --render take two values per use.
struct ValueOptions {
    std::map<const CLI::Option*, Action> actions;
    std::vector<std::vector<std::string>> values;
    std::map<const CLI::Option*, Action> pairActions;
    std::map<const CLI::Option*, std::size_t> pairSlots;
    std::vector<std::string> pairValues[2];
};

void AddPairOption(CLI::App& app, ValueOptions& options, const char* name, Action action, const char* help,
                   const char* type) {
    const std::size_t slot = options.pairSlots.size();
    const CLI::Option* option = app.add_option(name, options.pairValues[slot], help)
                                    ->type_name(type)
                                    ->expected(2)
                                    ->allow_extra_args(false)
                                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    options.pairActions[option] = action;
    options.pairSlots[option] = slot;
}

void DefineValueOptions(CLI::App& app, ValueOptions& options) {
    struct OptionInfo {
        const char* name;
        Action action;
        const char* help;
        const char* type;
    };
    static constexpr OptionInfo optionTable[] = {
        {"--wrap", Action::Wrap, "Set Wrap for the selected objects", "SEL"},
        {"--no-wrap", Action::NoWrap, "Clear Wrap for the selected objects", "SEL"},
        {"--uvmap", Action::UVMap, "Set UVMap for the selected objects", "SEL"},
        {"--no-uvmap", Action::NoUVMap, "Clear UVMap for the selected objects", "SEL"},
        {"--add", Action::Add, "Set Add (export) for the selected objects", "SEL"},
        {"--skip", Action::Skip, "Clear Add for the selected objects", "SEL"},
        {"--include", Action::Include, "Save as C include file", "PATH"},
        {"--zeb", Action::Zeb, "Save as binary chunk file", "PATH"},
    };
    options.values.resize(std::size(optionTable));
    for (std::size_t k = 0; k < std::size(optionTable); ++k) {
        CLI::Option* option = app.add_option(optionTable[k].name, options.values[k], optionTable[k].help)
                                  ->type_name(optionTable[k].type)
                                  ->expected(1)
                                  ->allow_extra_args(false)
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        options.actions[option] = optionTable[k].action;
    }
}

void DefineOptions(CLI::App& app, CliRequest& request, ValueOptions& options) {
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string("trivert-cli ") + TRIVERT_VERSION, "Print the version and exit");
    // Options are written the same way everywhere: on Windows too "/name" is a path, not an option.
    app.allow_windows_style_options(false);
    app.add_option("INPUT", request.input,
                   "The scene to convert: a 3D Studio .3ds file, a Wavefront .obj file (with its .mtl) or a glTF 2.0 "
                   ".gltf or .glb file")
        ->required();
    app.add_flag("--info", request.info, "Print the loaded path, an empty line, then the object, material, vertex and face counts");
    app.add_flag("--list", request.list, "Print one tab-separated line per object: index, name, material, vertices, faces, Wrap, UVMap, Add");
    app.add_option("--switches", request.switchesFile,
                   "Apply the switches file FILE (one switch option per line, as the desktop application saves "
                   "it beside the scene) before the switch options of the command line")
        ->type_name("FILE");
    DefineValueOptions(app, options);
    AddPairOption(app, options, "--rename", Action::Rename,
                  "Give OBJECT the list name NAME, as the desktop application does; the saved files keep the "
                  "scene's name", "OBJECT NAME");
    AddPairOption(app, options, "--render", Action::Render,
                  "Draw the object's preview (640 x 480, seam faces marked) into a PNG picture", "OBJECT PNG");
    app.add_flag("--textured", request.render.textured,
                 "--render draws the object textured with its material's image, looked up beside INPUT "
                 "(any letter case, other image extensions), or a numbered checker when none is found");
    app.add_flag("--as-written", request.render.asWritten,
                 "--render draws the object as the next save writes it: seams split on a copy when Wrap and "
                 "UVMap are set, untextured when UVMap is off");
    app.add_flag("--no-seams", request.render.noSeams, "--render leaves the faces that cross the texture seam unmarked");
    app.add_flag("--progress", request.progress,
                 "Show on standard error how far the load and each save have come while they run, and at the end "
                 "one line with the files read and written (bytes, objects) and the time taken");
    app.footer(
        "SEL is 'all', or a comma-separated list of object indices (0-based) and object names.\n"
        "The switches file is applied first, then the switch options in command-line order; then\n"
        "the saves and renders run in command-line order; each save splits texture seams first,\n"
        "as the desktop tool does. OBJECT is one object index or name.\n"
        "A switches file holds one option per line (--wrap, --no-wrap, --uvmap, --no-uvmap, --add,\n"
        "--skip, --rename) written as on this command line; # starts a comment. A bad line is a\n"
        "usage error naming the file and the line, and nothing of the file is applied.\n"
        "When a .3ds INPUT is shorter than its chunks announce, the missing bytes read as zeros\n"
        "and a warning says so on standard error; the exit status does not change.\n"
        "A save of a scene without objects writes no file: it reports \"nothing to save\", and\n"
        "the exit status is 1.\n"
        "Exit status: 0 success, 1 an error was reported, 2 usage error.");
}

// The options that take a value, in command-line order.
std::vector<Step> StepsInOrder(const CLI::App& app, const ValueOptions& options) {
    std::vector<Step> steps;
    std::map<const CLI::Option*, std::size_t> used;
    for (const CLI::Option* option : app.parse_order()) {
        if (auto pair = options.pairActions.find(option); pair != options.pairActions.end()) {
            // The parse order lists an option once per value taken: twice per use.
            const std::vector<std::string>& values = options.pairValues[options.pairSlots.at(option)];
            const std::size_t n = used[option]++;
            if (n % 2 == 0 && n + 1 < values.size()) steps.push_back({pair->second, values[n], values[n + 1]});
            continue;
        }
        auto found = options.actions.find(option);
        if (found == options.actions.end()) continue;
        const std::size_t k = used[option]++;
        const auto& results = option->results();
        if (k < results.size()) steps.push_back({found->second, results[k]});
    }
    return steps;
}

// Fills `request` from the command line. Returns -1 to go on, otherwise the exit status
// (0 after --help, 2 after a usage error).
int ParseCommandLine(int argc, char** argv, CliRequest& request) {
    CLI::App app{"trivert-cli: converts a 3D Studio .3ds, Wavefront .obj or glTF 2.0 .gltf/.glb file into a C include\n"
                 "file (.h) or a binary chunk file (.zeb) for Vexalon applications, without a window.",
                 "trivert-cli"};
    ValueOptions options;
    DefineOptions(app, request, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }
    for (const auto& [option, action] : options.pairActions) {
        if (options.pairValues[options.pairSlots.at(option)].size() % 2 == 0) continue;
        return UsageError(action == Action::Render ? "--render needs an object and a picture path"
                                                   : "--rename needs an object and a name");
    }
    request.steps = StepsInOrder(app, options);
    return -1;
}

// Reads the switches file named by --switches, if any. Returns false after a usage error.
bool ReadSwitches(const std::string& path, std::vector<SwitchStep>& steps) {
    if (path.empty()) return true;
    std::string text;
    std::string reason;
    if (!ReadSwitchesFile(path, text, reason)) {
        UsageError("switches file " + path + " " + reason);
        return false;
    }
    SwitchesError error;
    if (!ParseSwitches(text, steps, error)) {
        UsageError(path + ":" + std::to_string(error.line) + ": " + error.reason);
        return false;
    }
    return true;
}

// Resolves every selection of the switches file and of the command line before anything
// changes, then applies the file's switches and after them the command line's. Returns
// false after a usage error.
bool ApplySwitches(SceneStore& store, const CliRequest& request, const std::vector<SwitchStep>& fileSteps,
                   std::vector<std::vector<int>>& selections) {
    std::vector<std::vector<int>> fileObjects(fileSteps.size());
    for (std::size_t s = 0; s < fileSteps.size(); ++s) {
        std::string message;
        if (!ResolveSwitchStep(store, fileSteps[s], fileObjects[s], message)) {
            UsageError(request.switchesFile + ":" + std::to_string(fileSteps[s].line) + ": " + message);
            return false;
        }
    }
    const std::vector<Step>& steps = request.steps;
    selections.assign(steps.size(), {});
    for (std::size_t s = 0; s < steps.size(); ++s) {
        std::string message;
        const bool resolved = IsSwitch(steps[s].action)
                                  ? ResolveSwitchStep(store, AsSwitchStep(steps[s]), selections[s], message)
                                  : steps[s].action != Action::Render ||
                                        ResolveSelection(store, steps[s].argument, selections[s], message);
        if (!resolved) {
            UsageError(message);
            return false;
        }
        if (steps[s].action == Action::Render && selections[s].size() != 1) {
            UsageError("--render draws one object, not '" + steps[s].argument + "'");
            return false;
        }
    }
    for (std::size_t s = 0; s < fileSteps.size(); ++s) ApplySwitchStep(store, fileSteps[s], fileObjects[s]);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (IsSwitch(steps[s].action)) ApplySwitchStep(store, AsSwitchStep(steps[s]), selections[s]);
    }
    return true;
}

// A save of a scene without objects writes no file; saying so makes a build that expects
// the file stop here rather than at its first use.
bool HasObjectsToSave(const SceneStore& store) {
    if (LiveObjectCount(store) > 0) return true;
    std::fprintf(stderr, "trivert-cli: nothing to save: the scene has no objects\n");
    return false;
}

// One save, counted in `report`; returns whether it succeeded.
bool SaveStep(SceneStore& store, const Step& step, ProgressReport& report) {
    WorkProgress& progress = report.BeginWrite(step.argument);
    const IoResult result = step.action == Action::Include ? SaveIncludeFile(store, step.argument, &progress)
                                                           : SaveBinaryFile(store, step.argument, &progress);
    report.End(result);
    return Reported(result);
}

// Runs the saves and renders in command-line order; returns false when any of them failed.
// After Ctrl+C nothing more runs.
bool RunOutputs(SceneStore& store, const CliRequest& request, const std::vector<std::vector<int>>& selections,
                ProgressReport& report) {
    bool ok = true;
    for (std::size_t s = 0; s < request.steps.size() && !ProgressReport::Interrupted(); ++s) {
        const Step& step = request.steps[s];
        if ((step.action == Action::Include || step.action == Action::Zeb) && !HasObjectsToSave(store)) {
            ok = false;
        } else if (step.action == Action::Include || step.action == Action::Zeb) {
            ok = SaveStep(store, step, report) && ok;
        } else if (step.action == Action::Render) {
            // One object, checked before.
            ok = RenderStep(store, selections[s].at(0), step.second, request.render) && ok;
        }
    }
    return ok;
}

// The load, the listings, the switches and the outputs on `store`; returns the exit status.
int Convert(const CliRequest& request, const std::vector<SwitchStep>& fileSteps, ProgressReport& report,
            SceneStore& store) {
    const IoResult loaded = LoadSceneFile(store, request.input, &report.BeginRead(request.input));
    report.End(loaded);
    if (loaded.CutShortFile()) std::fprintf(stderr, "trivert-cli: warning: %s\n", CutShortText(*loaded.CutShortFile()).c_str());
    const bool ok = Reported(loaded);
    // Why a library refused the file, or what the load left out, follows on a line of its own.
    if (!loaded.Detail().empty()) std::fprintf(stderr, "trivert-cli: %s: %s\n", request.input.c_str(), loaded.Detail().c_str());
    if (!ok) return 1;

    if (request.info) PrintInfo(store);
    if (request.list) PrintList(store);
    std::fflush(stdout);

    std::vector<std::vector<int>> selections;
    if (!ApplySwitches(store, request, fileSteps, selections)) return 2;
    return RunOutputs(store, request, selections, report) ? 0 : 1;
}

}  // namespace

int RunCli(int argc, char** argv, SceneStore& store) {
    CliRequest request;
    if (const int status = ParseCommandLine(argc, argv, request); status >= 0) return status;

    std::vector<SwitchStep> fileSteps;
    if (!ReadSwitches(request.switchesFile, fileSteps)) return 2;

    ProgressReport report(ProgressReport::ForStandardError(request.progress));
    const int status = Convert(request, fileSteps, report, store);
    report.Finish();
    return status;
}

}  // namespace trivert
