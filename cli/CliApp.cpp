#include "cli/CliApp.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "TrivertVersion.h"
#include "cli/ProgressReport.h"
#include "cli/RunRecording.h"
#include "export/NamePrefix.h"
#include "imagedecode/ImageDecode.h"
#include "load/LoadScene.h"
#include "os/Path.h"
#include "preview/Preview.h"
#include "preview/PreviewPng.h"
#include "preview/TextureLookup.h"
#include "save/Save.h"
#include "scene/CliOptions.h"
#include "scene/FailureReason.h"
#include "scene/IoResult.h"
#include "scene/ObjectSelection.h"
#include "scene/SceneStore.h"
#include "scene/SwitchesFile.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Error boxes become lines on standard error: the box's title, a colon, its text.
void ReportError(const char* text) {
    std::fprintf(stderr, "%s: %s\n", ERROR_BOX_TITLE, text);
}

// Shows a failed load or save; returns whether it succeeded. A step stopped by Ctrl+C says
// nothing: the program ends by that signal.
bool Reported(const IoResult& result) {
    if (!result.Ok() && result.Status() != IoStatus::Cancelled) ReportError(result.Message());
    return result.Ok();
}

// One use of an option that is a step (OptionForm::Step or PairStep).
struct Step {
    CliOption action;
    std::string argument;
    std::string second = {};  // --render: the picture's path; --rename: the new name
};

// The switch options: the steps a switches file may hold too.
bool IsSwitch(CliOption action) {
    return EntryOf(action).inSwitchesFile;
}

// A switch option of the command line as the step a switches file line gives.
SwitchStep AsSwitchStep(const Step& step) {
    return {step.action, step.argument, step.second, 0};
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "trivert-cli: %s (see --help)\n", message.c_str());
    return 2;
}

void PrintInfo(const SceneStore& store) {
    std::printf("%s\n\n%d OBJECTS    %d MATERIALS    %d VERTICES    %d FACES\n", store.LoadedFileName,
                store.ObjectCount, store.MaterialCount, store.TotalVertices, store.TotalFaces);
}

const char* YesNo(int value) {
    return value != 0 ? "Yes" : "No";
}

void PrintList(const SceneStore& store) {
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const ObjectRow& row = store.Rows[i];
        std::printf("%d\t%s\t%s\t%d\t%d\t%s\t%s\t%s\n", i, row.Name, row.Material, row.Vertices, row.Faces,
                    YesNo(row.Wrap), YesNo(row.UVMap), YesNo(row.Add));
    }
}

// How --render draws: textured or not, as loaded or as the next save writes it, lit by
// the vertex normals or face by face, the normals drawn or not.
struct RenderSettings {
    bool textured = false;
    bool asWritten = false;
    bool noSeams = false;
    bool flat = false;
    bool normals = false;
};

// Draws one object into a PNG; with a texture, says on standard output which image it
// found (or why the checker stands in). Returns false when the picture was not written.
bool RenderStep(const SceneStore& store, int object, const std::string& output, const RenderSettings& settings) {
    PreviewOptions options;
    options.asWritten = settings.asWritten;
    options.markSeams = !settings.noSeams;
    options.flat = settings.flat;
    options.showNormals = settings.normals;
    ObjectTexture objectTexture;
    if (settings.textured) {
        objectTexture = LoadObjectTexture(store, object, DecodeImageFile, DecodeImageBytes);
        options.texture = &objectTexture.texture;
        std::printf("%s: texture %s\n", std::string(TextView(store.Objects[object].Name)).c_str(),
                    objectTexture.status.c_str());
        std::fflush(stdout);
    }
    PreviewImage image;
    image.Resize(640, 480);
    RenderObjectPreview(store, object, PreviewView{}, options, image);
    if (WritePreviewPng(image, output)) return true;
    ReportError(IoErrorText(IoError::CantWrite));
    return false;
}

// What the command line asks for.
struct CliRequest {
    std::map<CliOption, std::string> texts;  // INPUT and the options given once with a value (--switches)
    std::map<CliOption, bool> flags;         // the options without a value or given once: whether each was given
    std::vector<Step> steps;                 // the options that are steps, in command-line order

    const std::string& Text(CliOption option) const {
        static const std::string none;
        const auto found = texts.find(option);
        return found == texts.end() ? none : found->second;
    }
    bool Flag(CliOption option) const {
        const auto found = flags.find(option);
        return found != flags.end() && found->second;
    }
    RenderSettings Render() const {
        return {Flag(CliOption::Textured), Flag(CliOption::AsWritten), Flag(CliOption::NoSeams), Flag(CliOption::Flat),
                Flag(CliOption::Normals)};
    }
};

// The options that are steps, and where CLI11 leaves their values.
struct ValueOptions {
    std::map<const CLI::Option*, CliOption> actions;      // one value per use
    std::map<const CLI::Option*, CliOption> pairActions;  // two values per use
    std::map<const CLI::Option*, const std::vector<std::string>*> pairValues;
    std::deque<std::vector<std::string>> values;  // a deque: CLI11 keeps the address of each
};

void AddStepOption(CLI::App& app, ValueOptions& options, const OptionEntry& entry) {
    std::vector<std::string>& values = options.values.emplace_back();
    const int count = ValueCount(entry.form);
    CLI::Option* option = app.add_option(entry.name, values, entry.help)
                              ->type_name(entry.valueName)
                              ->expected(count)
                              ->allow_extra_args(false)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    if (count == 2) {
        options.pairActions[option] = entry.option;
        options.pairValues[option] = &values;
    } else {
        options.actions[option] = entry.option;
    }
}

// Tells CLI11 of the option of `entry`, and where its value goes.
void DefineOption(CLI::App& app, const OptionEntry& entry, CliRequest& request, ValueOptions& options) {
    const std::string names = *entry.shortName != '\0' ? std::string(entry.shortName) + "," + entry.name : entry.name;
    switch (entry.form) {
        case OptionForm::HelpFlag: app.set_help_flag(names, entry.help); break;
        case OptionForm::VersionFlag:
            app.set_version_flag(names, std::string("trivert-cli ") + TRIVERT_VERSION, entry.help);
            break;
        case OptionForm::Positional: app.add_option(names, request.texts[entry.option], entry.help)->required(); break;
        case OptionForm::Flag: app.add_flag(names, request.flags[entry.option], entry.help); break;
        case OptionForm::Once:
            app.add_option(names, request.texts[entry.option], entry.help)->type_name(entry.valueName);
            break;
        case OptionForm::Step:
        case OptionForm::PairStep: AddStepOption(app, options, entry); break;
    }
}

void DefineOptions(CLI::App& app, CliRequest& request, ValueOptions& options) {
    // Options are written the same way everywhere: on Windows too "/name" is a path, not an option.
    app.allow_windows_style_options(false);
    for (const OptionEntry& entry : CLI_OPTIONS) DefineOption(app, entry, request, options);
    // The tests check the footer's list of the options a switches file holds against CLI_OPTIONS.
    app.footer(
        "SEL is 'all', or a comma-separated list of object indices (0-based) and object names.\n"
        "The switches file is applied first, then the switch options in command-line order; then\n"
        "the saves and renders run in command-line order; each save splits texture seams first,\n"
        "as the desktop tool does. OBJECT is one object index or name.\n"
        "A switches file holds one option per line (--wrap, --no-wrap, --uvmap, --no-uvmap, --add,\n"
        "--skip, --rename, --optimize, --prefix) written as on this command line; # starts a\n"
        "comment. A bad line is a usage error naming the file and the line, and nothing of the\n"
        "file is applied. --optimize and --prefix of the command line apply after the file's.\n"
        "When a .3ds INPUT is shorter than its chunks announce, the missing bytes read as zeros\n"
        "and a warning says so on standard error; the exit status does not change.\n"
        "A save of a scene without objects writes no file: it reports \"nothing to save\", and\n"
        "the exit status is 1.\n"
        "--textures copies the pictures after the saves; without --include or --zeb it copies\n"
        "those of the objects a save would write (Add set). A picture found nowhere, or a texture\n"
        "name that is no plain file name (folders, \"..\", characters file systems refuse), is\n"
        "skipped with a warning and the exit status does not change; a picture found that cannot\n"
        "be copied is an error. --report is written after everything else, also when the load\n"
        "or a save failed; its layout is described in report-format.md.\n"
        "Exit status: 0 success, 1 an error was reported, 2 usage error.");
}

// The options that take a value, in command-line order.
std::vector<Step> StepsInOrder(const CLI::App& app, const ValueOptions& options) {
    std::vector<Step> steps;
    std::map<const CLI::Option*, std::size_t> used;
    for (const CLI::Option* option : app.parse_order()) {
        if (auto pair = options.pairActions.find(option); pair != options.pairActions.end()) {
            // The parse order lists an option once per value taken: twice per use.
            const std::vector<std::string>& values = *options.pairValues.at(option);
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
    CLI::App app{
        "trivert-cli: converts a 3D Studio .3ds, Wavefront .obj or glTF 2.0 .gltf/.glb file into a C include\n"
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
        if (options.pairValues.at(option)->size() % 2 == 0) continue;
        return UsageError(MissingValuesText(EntryOf(action)));
    }
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.form == OptionForm::Once && app.count(entry.name) > 0) request.flags[entry.option] = true;
    }
    if (request.Flag(CliOption::Prefix) && !IsUsablePrefix(request.Text(CliOption::Prefix))) {
        return UsageError(std::string(OptionName(CliOption::Prefix)) + " " +
                          PrefixRefusal(request.Text(CliOption::Prefix)));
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
            UsageError(request.Text(CliOption::Switches) + ":" + std::to_string(fileSteps[s].line) + ": " + message);
            return false;
        }
    }
    const std::vector<Step>& steps = request.steps;
    selections.assign(steps.size(), {});
    for (std::size_t s = 0; s < steps.size(); ++s) {
        std::string message;
        const bool resolved = IsSwitch(steps[s].action)
                                  ? ResolveSwitchStep(store, AsSwitchStep(steps[s]), selections[s], message)
                                  : steps[s].action != CliOption::Render ||
                                        ResolveSelection(store, steps[s].argument, selections[s], message);
        if (!resolved) {
            UsageError(message);
            return false;
        }
        if (steps[s].action == CliOption::Render && selections[s].size() != 1) {
            UsageError(std::string(OptionName(CliOption::Render)) + " draws one object, not '" + steps[s].argument +
                       "'");
            return false;
        }
    }
    for (std::size_t s = 0; s < fileSteps.size(); ++s) ApplySwitchStep(store, fileSteps[s], fileObjects[s]);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (IsSwitch(steps[s].action)) ApplySwitchStep(store, AsSwitchStep(steps[s]), selections[s]);
    }
    if (request.Flag(CliOption::Optimize)) store.OptimizeOrder = 1;
    if (request.Flag(CliOption::Prefix)) store.IncludePrefix = request.Text(CliOption::Prefix);
    return true;
}

// A save of a scene without objects writes no file; saying so makes a build that expects
// the file stop here rather than at its first use.
bool HasObjectsToSave(const SceneStore& store, ReportedSave& save) {
    if (LiveObjectCount(store) > 0) return true;
    constexpr const char* NOTHING = "nothing to save: the scene has no objects";
    std::fprintf(stderr, "trivert-cli: %s\n", NOTHING);
    save.outcome = {false, NOTHING, "", 0};
    return false;
}

// One save, counted in `report` and kept in `save`; returns whether it succeeded.
bool SaveStep(SceneStore& store, const Step& step, ProgressReport& report, ReportedSave& save) {
    const auto start = std::chrono::steady_clock::now();
    WorkProgress& progress = report.BeginWrite(step.argument);
    const IoResult result = step.action == CliOption::Include ? SaveIncludeFile(store, step.argument, &progress)
                                                              : SaveBinaryFile(store, step.argument, &progress);
    report.End(result);
    save.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    save.outcome = RunOutcome::Of(result);
    std::error_code error;
    if (result.Ok()) save.bytes = std::filesystem::file_size(os::PathFromUtf8(step.argument), error);
    return Reported(result);
}

// Runs the saves and renders in command-line order; returns false when any of them failed.
// After Ctrl+C nothing more runs.
bool RunOutputs(SceneStore& store, const CliRequest& request, const std::vector<std::vector<int>>& selections,
                ProgressReport& report, RunRecord& record) {
    bool ok = true;
    for (std::size_t s = 0; s < request.steps.size() && !ProgressReport::Interrupted(); ++s) {
        const Step& step = request.steps[s];
        const bool save = step.action == CliOption::Include || step.action == CliOption::Zeb;
        if (save) {
            ReportedSave& saved = record.saves.emplace_back();
            saved.kind = step.action == CliOption::Include ? "include" : "zeb";
            saved.path = step.argument;
            ok = HasObjectsToSave(store, saved) && SaveStep(store, step, report, saved) && ok;
        } else if (step.action == CliOption::Render) {
            // One object, checked before.
            ok = RenderStep(store, selections[s].at(0), step.second, request.Render()) && ok;
        }
    }
    return ok;
}

// The load, the listings, the switches and the outputs on `store`; returns the exit status.
int Convert(const CliRequest& request, const std::vector<SwitchStep>& fileSteps, ProgressReport& report,
            SceneStore& store, RunRecord& record) {
    const std::string& input = request.Text(CliOption::Input);
    const IoResult loaded = LoadSceneFile(store, input, &report.BeginRead(input));
    report.End(loaded);
    record.load = RunOutcome::Of(loaded);
    if (loaded.CutShortFile()) Warn(record, CutShortText(*loaded.CutShortFile()));
    const bool ok = Reported(loaded);
    // Why the system or a reader refused the file, or what the load left out, follows on one
    // line of its own.
    const std::string reason = ok ? loaded.Detail() : FailureReason(loaded);
    if (!reason.empty()) std::fprintf(stderr, "trivert-cli: %s: %s\n", input.c_str(), reason.c_str());
    if (!ok) return 1;

    if (request.Flag(CliOption::Info)) PrintInfo(store);
    if (request.Flag(CliOption::List)) PrintList(store);
    std::fflush(stdout);

    std::vector<std::vector<int>> selections;
    if (!ApplySwitches(store, request, fileSteps, selections)) return 2;
    bool outputs = RunOutputs(store, request, selections, report, record);
    const std::string& textures = request.Text(CliOption::Textures);
    if (!textures.empty() && !ProgressReport::Interrupted())
        outputs = CopyTexturesStep(store, textures, record) && outputs;
    return outputs ? 0 : 1;
}

}  // namespace

int RunCli(int argc, char** argv, SceneStore& store) {
    CliRequest request;
    if (const int status = ParseCommandLine(argc, argv, request); status >= 0) return status;

    std::vector<SwitchStep> fileSteps;
    if (!ReadSwitches(request.Text(CliOption::Switches), fileSteps)) return 2;

    ProgressReport report(ProgressReport::ForStandardError(request.Flag(CliOption::Progress)));
    RunRecord record;
    record.input = request.Text(CliOption::Input);
    int status = Convert(request, fileSteps, report, store, record);
    report.Finish();
    const std::string& reportPath = request.Text(CliOption::Report);
    if (reportPath.empty() || ProgressReport::Interrupted()) return status;
    if (record.load.ok) LookUpTextures(store, record);
    return WriteReportStep(store, record, reportPath, status);
}

}  // namespace trivert
