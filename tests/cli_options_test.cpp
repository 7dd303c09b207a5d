// The table of trivert-cli's options against what uses it: every row is in trivert-cli --help
// with its names, value name and text, and --help shows no option the table lacks; the
// switches-file options the help's footer names are the rows marked for switches files; the
// switches-file reader takes exactly those rows, and what the writer makes of each reads back
// as the same option.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "scene/CliOptions.h"
#include "scene/RowEdits.h"
#include "scene/SwitchesFile.h"
#include "support/Build3ds.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"

namespace trivert {
namespace {

using namespace build3ds;

// One option line of --help: "  --rename OBJECT NAME x 2    Give OBJECT ..." as its first
// word, the rest of its left column, and its text.
struct HelpLine {
    std::string names;
    std::string values;
    std::string text;
};

std::vector<HelpLine> HelpOptionLines(const std::string& help) {
    std::vector<HelpLine> lines;
    std::istringstream in(help);
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Options:" || line == "Positionals:") {
            inList = true;
            continue;
        }
        if (line.rfind("  ", 0) != 0) {
            inList = false;
            continue;
        }
        if (!inList) continue;
        const std::size_t start = line.find_first_not_of(' ');
        const std::size_t gap = line.find("  ", start);
        const std::string head = line.substr(start, gap - start);
        const std::size_t space = head.find(' ');
        HelpLine entry{head.substr(0, space), space == std::string::npos ? "" : head.substr(space + 1), ""};
        if (gap != std::string::npos) entry.text = line.substr(line.find_first_not_of(' ', gap));
        lines.push_back(entry);
    }
    return lines;
}

std::string HelpNames(const OptionEntry& entry) {
    return *entry.shortName != '\0' ? std::string(entry.shortName) + "," + entry.name : entry.name;
}

testing::ProcessResult Help() {
    return testing::RunProcess({TRIVERT_CLI_PATH, "--help"}, TRIVERT_TESTDATA_DIR);
}

TEST(CliOptionTable, HelpShowsEveryRowAndNoOtherOption) {
    const testing::ProcessResult help = Help();
    ASSERT_EQ(help.status, 0);
    const std::vector<HelpLine> lines = HelpOptionLines(help.out);
    for (const OptionEntry& entry : CLI_OPTIONS) {
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const HelpLine& l) { return l.names == HelpNames(entry); });
        ASSERT_NE(line, lines.end()) << entry.name << " is not in --help";
        EXPECT_EQ(line->text, entry.help) << entry.name;
        EXPECT_EQ(line->values.rfind(entry.valueName, 0), 0u) << entry.name << ": " << line->values;
    }
    for (const HelpLine& line : lines) {
        const bool known = std::any_of(std::begin(CLI_OPTIONS), std::end(CLI_OPTIONS),
                                       [&](const OptionEntry& entry) { return line.names == HelpNames(entry); });
        EXPECT_TRUE(known) << "--help shows " << line.names << ", which the table lacks";
    }
}

// The footer's sentence "A switches file holds one option per line (--wrap, ...)" names the
// rows a switches file may hold, in table order.
TEST(CliOptionTable, HelpFooterNamesTheSwitchesFileRows) {
    std::string help = Help().out;
    std::replace(help.begin(), help.end(), '\n', ' ');
    const std::string lead = "A switches file holds one option per line (";
    const std::size_t start = help.find(lead);
    ASSERT_NE(start, std::string::npos);
    const std::size_t from = start + lead.size();
    std::string list = help.substr(from, help.find(')', from) - from);
    std::vector<std::string> named;
    for (std::size_t k = 0; k <= list.size();) {
        const std::size_t comma = std::min(list.find(',', k), list.size());
        named.push_back(list.substr(k, comma - k));
        k = list.find_first_not_of(' ', comma + 1);
        if (k == std::string::npos) break;
    }
    std::vector<std::string> rows;
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.inSwitchesFile) rows.push_back(entry.name);
    }
    EXPECT_EQ(named, rows);
}

const std::vector<V3> TRIANGLE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<UV2> UV_PAIR = {{0, 0}, {1, 0}, {0, 1}};

// Two objects, A with texture coordinates and B without.
Bytes TwoObjects() {
    return File({Mdata({Mesh("A", {PointArray(TRIANGLE), TexVerts(UV_PAIR), FaceArray({{0, 1, 2, 0}})}),
                        Mesh("B", {PointArray(TRIANGLE), FaceArray({{0, 1, 2, 0}})})})});
}

// A line holding the option with as many values as one use takes.
std::string LineOf(const std::string& name, const OptionEntry& entry) {
    std::string line = name;
    const char* values[] = {" A", " Renamed"};
    for (int k = 0; k < ValueCount(entry.form); ++k) line += values[k];
    return line + "\n";
}

// The reader takes every row marked for switches files as that option, with as many values
// as one use takes, and refuses every other option, by any of its names, as "not a switch".
TEST(CliOptionTable, SwitchesFilesReadTheMarkedRowsOnly) {
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (entry.form == OptionForm::Positional) continue;
        for (const char* name : {entry.name, entry.shortName}) {
            if (*name == '\0') continue;
            std::vector<SwitchStep> steps;
            SwitchesError error;
            const bool read = ParseSwitches(LineOf(name, entry), steps, error);
            EXPECT_EQ(read, entry.inSwitchesFile) << name << ": " << error.reason;
            if (read) {
                ASSERT_EQ(steps.size(), 1u);
                EXPECT_EQ(steps[0].action, entry.option) << name;
            } else {
                EXPECT_EQ(error.reason.rfind(std::string(name) + " is not a switch; ", 0), 0u) << error.reason;
            }
        }
    }
}

// Whatever the writer makes of a change, of each switch either way and of a name, reads back
// and turns the rows as they were into the rows as they are; and each row marked for switches
// files is written for some change.
TEST(CliOptionTable, SwitchesFilesWriteWhatTheyRead) {
    std::vector<CliOption> written;
    auto roundTrip = [&](const RowEdit& before, const RowEdit& after) {
        auto store = testing::LoadedStore(TwoObjects());
        PutRowEdit(*store, 0, before);
        const RowEdits from = TakeRowEdits(*store);
        PutRowEdit(*store, 0, after);
        const RowEdits to = TakeRowEdits(*store);
        std::vector<SwitchState> fromSwitches, toSwitches;
        for (std::size_t k = 0; k < from.size(); ++k) {
            fromSwitches.push_back(from[k].Switches);
            toSwitches.push_back(to[k].Switches);
        }
        std::string text;
        for (const OptionLine& line : SwitchChanges(*store, fromSwitches, toSwitches)) {
            text += line.option + " " + QuoteWord(line.selection) + "\n";
        }
        if (after.Name != before.Name) text += SwitchesText(*store);  // the rename, against the load

        std::vector<SwitchStep> steps;
        SwitchesError error;
        ASSERT_TRUE(ParseSwitches(text, steps, error)) << text << error.reason;
        for (std::size_t k = 0; k < from.size(); ++k) PutRowEdit(*store, static_cast<int>(k), from[k]);
        ASSERT_TRUE(ApplySwitchSteps(*store, steps, error)) << text << error.reason;
        EXPECT_EQ(TakeRowEdits(*store), to) << text;
        for (const SwitchStep& step : steps) written.push_back(step.action);
    };
    const RowEdit loaded = LoadedRowEdit(*testing::LoadedStore(TwoObjects()), 0);
    for (const Switch which : ALL_SWITCHES) {
        for (const int value : {0, 1}) {
            RowEdit before = loaded, after = loaded;
            SwitchField(before.Switches, which) = 1 - value;
            SwitchField(after.Switches, which) = value;
            roundTrip(before, after);
        }
    }
    RowEdit renamed = loaded;
    renamed.Name = "Renamed";
    roundTrip(loaded, renamed);
    // The save settings: written when they are not as a load leaves them, and read back so.
    auto settings = testing::LoadedStore(TwoObjects());
    EXPECT_EQ(SwitchesText(*settings).find("--optimize"), std::string::npos);
    settings->OptimizeOrder = 1;
    settings->IncludePrefix = "ship_";
    const std::string text = SwitchesText(*settings);
    std::vector<SwitchStep> steps;
    SwitchesError error;
    ASSERT_TRUE(ParseSwitches(text, steps, error)) << text << error.reason;
    auto fresh = testing::LoadedStore(TwoObjects());
    ASSERT_TRUE(ApplySwitchSteps(*fresh, steps, error)) << text << error.reason;
    EXPECT_EQ(fresh->OptimizeOrder, 1);
    EXPECT_EQ(fresh->IncludePrefix, "ship_");
    EXPECT_EQ(SwitchesText(*fresh), text);
    for (const SwitchStep& step : steps) written.push_back(step.action);
    for (const OptionEntry& entry : CLI_OPTIONS) {
        if (!entry.inSwitchesFile) continue;
        EXPECT_NE(std::find(written.begin(), written.end(), entry.option), written.end())
            << entry.name << " is read but never written";
    }
}

}  // namespace
}  // namespace trivert
