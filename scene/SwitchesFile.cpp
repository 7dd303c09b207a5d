/*
 * Turns a scene's switches, renames and save settings into lines of text and back. Reading splits
 * each line into shell words, checks them against the option table and yields steps; applying
 * resolves the steps against a store and then changes its rows and settings. Writing compares the
 * rows with what a load gives and puts down only the differences, quoted so that the splitter gets
 * the same words back. Selections go by the names the objects were loaded with, not by the names
 * in the rows, so a rename does not alter what other lines select.
 */
#include "scene/SwitchesFile.h"

#include <algorithm>
#include <iterator>

#include "export/NamePrefix.h"
#include "os/FileReplacement.h"
#include "os/InputFile.h"
#include "os/Path.h"
#include "scene/ObjectSelection.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// A switches file is a few lines per object; anything larger is some other file.
constexpr std::uint64_t MAX_SWITCHES_FILE = std::uint64_t{1} << 20;

// A carriage return counts as blank, so lines that end in CR LF read the same as lines that end in
// LF. The line feed is absent because ParseSwitches has already cut the text there.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The rest of a double-quoted text from `i` (just past the opening quote) into `word`: a
// backslash escapes only \ " $ and `, as in a shell. Returns the position of the closing quote,
// or npos when there is none.
std::size_t ReadDoubleQuoted(std::string_view line, std::size_t i, std::string& word) {
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') return i;
        if (c == '\\' && i + 1 < line.size() &&
            std::string_view("\\\"$`").find(line[i + 1]) != std::string_view::npos) {
            // Stepping over the escaped character here keeps an escaped quote from ending the
            // text. Before any other character the backslash itself is kept, so "a\b" stays three
            // characters.
            word += line[++i];
        } else {
            word += c;
        }
    }
    return std::string_view::npos;
}

// Splits one line into words as a POSIX shell does; a word that begins with # starts a
// comment. False with `reason` for a quote left open.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& reason) {
    words.clear();
    std::string word;
    // Kept apart from word.empty() so that '' counts as a word, though an empty one.
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before the next word.
            word.clear();
            inWord = false;
            continue;
        }
        // Inside a word # is an ordinary character: a#b is one word, while a #b is the word a and
        // a comment.
        if (c == '#' && !inWord) break;
        inWord = true;
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                reason = "a single quote is not closed";
                return false;
            }
            // The quoted text is added to the current word without ending it, so 'a b'c gives the
            // single word a bc. Backslashes inside single quotes are plain characters.
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            i = ReadDoubleQuoted(line, i + 1, word);
            // This test must come before the loop's ++i, which would wrap npos round to 0 and read
            // the line again.
            if (i == std::string_view::npos) {
                reason = "a double quote is not closed";
                return false;
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            // A backslash that ends the line has nothing to escape and is kept as a character.
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return true;
}

std::string UnknownOptionReason(const std::string& word) {
    // An option that exists but does not belong in a switches file gets a different message from a
    // misspelled one.
    if (FindOption(word) != nullptr) {
        return word + " is not a switch; a switches file holds only " + SwitchesFileOptionsText();
    }
    if (!word.empty() && word[0] == '-') return "unknown option '" + word + "'";
    return "'" + word + "' is not an option; each line starts with one, such as " + OptionName(CliOption::Wrap);
}

// One line's words as a step; false with `reason` when they are not one switch option with
// its value(s). "--wrap=SEL" is read as "--wrap SEL".
bool ReadStep(const std::vector<std::string>& words, SwitchStep& step, std::string& reason) {
    // `words` must hold at least one word; ParseSwitches skips blank and comment lines before it
    // calls this.
    std::string name = words[0];
    std::vector<std::string> values;
    // Only the first = divides the word, so --wrap=a=b has the value a=b. Words that do not begin
    // with -- are left whole.
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
        values.push_back(name.substr(equals + 1));
        name.resize(equals);
    }
    const OptionEntry* option = FindOption(name);
    if (option == nullptr || !option->inSwitchesFile) {
        reason = UnknownOptionReason(name);
        return false;
    }
    // A value given after = comes first and the following words come after it, so both spellings
    // meet the same count check below.
    values.insert(values.end(), words.begin() + 1, words.end());
    const std::size_t needed = static_cast<std::size_t>(ValueCount(option->form));
    if (values.size() < needed) {
        reason = MissingValuesText(*option);
        return false;
    }
    if (values.size() > needed) {
        reason = "too many words after " + name + ": '" + values[needed] + "'";
        return false;
    }
    // Checked while parsing, so that a refused prefix is reported with its line number before any
    // step touches the store.
    if (option->option == CliOption::Prefix && !IsUsablePrefix(values[0])) {
        reason = name + " " + PrefixRefusal(values[0]);
        return false;
    }
    step.action = option->option;
    // `selection` holds the first value whatever it means: for a prefix it is the prefix text, not
    // a choice of objects. `name` is filled only for options with two values, such as a rename.
    step.selection = needed > 0 ? values[0] : std::string();
    step.name = needed > 1 ? values[1] : std::string();
    return true;
}

void JoinTo(std::string& text, const std::vector<std::string>& words, char separator) {
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) text += separator;
        text += words[k];
    }
}

// The lines of the save settings that differ from a load's: --optimize, --prefix NAME.
std::string SaveSettingsText(const SceneStore& store) {
    std::string text;
    if (store.OptimizeOrder != 0) text += std::string(OptionName(CliOption::Optimize)) + "\n";
    if (!store.IncludePrefix.empty())
        text += std::string(OptionName(CliOption::Prefix)) + " " + QuoteWord(store.IncludePrefix) + "\n";
    return text;
}

}  // namespace

bool IsSaveSetting(CliOption action) {
    return action == CliOption::Optimize || action == CliOption::Prefix;
}

bool ParseSwitches(std::string_view text, std::vector<SwitchStep>& steps, SwitchesError& error) {
    steps.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark some editors add
    int number = 0;
    std::vector<std::string> words;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number in an error is the line's place
        // in the file.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line feed is still read, and a line feed at the very end does not
        // add an empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string reason;
        SwitchStep step;
        step.line = number;
        // ReadStep runs only if the split succeeded and gave words. On failure `steps` still holds
        // the lines read before the bad one, so its contents count only when the result is true.
        if (!SplitWords(line, words, reason) || (!words.empty() && !ReadStep(words, step, reason))) {
            error = {number, reason};
            return false;
        }
        if (!words.empty()) steps.push_back(std::move(step));
    }
    return true;
}

bool ResolveSwitchStep(const SceneStore& store, const SwitchStep& step, std::vector<int>& objects,
                       std::string& reason) {
    // Save settings concern no object. They must leave before ResolveSelection, which would take a
    // prefix's text for an object name.
    if (IsSaveSetting(step.action)) {
        objects.clear();
        return true;
    }
    if (!ResolveSelection(store, step.selection, objects, reason)) return false;
    // One name can select several objects. Giving them all the same new name is refused; an index
    // picks out a single one.
    if (step.action == CliOption::Rename && objects.size() != 1) {
        reason = std::string(OptionName(step.action)) + " names one object, but '" + step.selection + "' selects " +
                 std::to_string(objects.size());
        return false;
    }
    return true;
}

void ApplySwitchStep(SceneStore& store, const SwitchStep& step, const std::vector<int>& objects) {
    // For the two save settings `objects` comes empty from ResolveSwitchStep, so the loop below
    // does nothing.
    if (step.action == CliOption::Optimize) store.OptimizeOrder = 1;
    if (step.action == CliOption::Prefix) store.IncludePrefix = step.selection;
    const OptionEntry& entry = EntryOf(step.action);
    for (int i : objects) {
        ObjectRow& row = store.Rows[i];
        if (entry.sets) {
            SwitchField(row, entry.sets->which) = entry.sets->value;
        } else if (step.action == CliOption::Rename) {
            CopyText(row.Name, CutName(step.name));
        }
    }
}

bool ApplySwitchSteps(SceneStore& store, const std::vector<SwitchStep>& steps, SwitchesError& error) {
    // All selections are resolved before the first change, so a bad step anywhere in the list
    // leaves the store as it was.
    std::vector<std::vector<int>> objects(steps.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
        std::string reason;
        if (!ResolveSwitchStep(store, steps[s], objects[s], reason)) {
            error = {steps[s].line, reason};
            return false;
        }
    }
    // Steps run in the order written and a later one wins: a switch set for all can be set back
    // for a single object further down.
    for (std::size_t s = 0; s < steps.size(); ++s) ApplySwitchStep(store, steps[s], objects[s]);
    return true;
}

std::vector<OptionLine> SwitchChanges(const SceneStore& store, const std::vector<SwitchState>& from,
                                      const std::vector<SwitchState>& to) {
    // The objects of each switch option, by its row of CLI_OPTIONS.
    std::vector<std::string> groups[std::size(CLI_OPTIONS)];
    // Objects beyond the end of the shorter list are not compared.
    const std::size_t n = std::min({from.size(), to.size(), static_cast<std::size_t>(LiveObjectCount(store))});
    for (std::size_t i = 0; i < n; ++i) {
        const std::string word = ObjectWord(store, static_cast<int>(i));
        for (const Switch which : ALL_SWITCHES) {
            // Reduced to 0 or 1, so that two different non-zero values are no change and the
            // result can be compared with an option's value.
            const int before = SwitchField(from[i], which) != 0;
            const int after = SwitchField(to[i], which) != 0;
            if (before == after) continue;
            for (std::size_t k = 0; k < std::size(CLI_OPTIONS); ++k) {
                const std::optional<SwitchSetting>& sets = CLI_OPTIONS[k].sets;
                // Takes the option that sets this switch to its new value. If Wrap went from 0 to
                // 1 for the objects roof and 3, both words land in one group and come out as
                // roof,3.
                if (sets && sets->which == which && sets->value == after) groups[k].push_back(word);
            }
        }
    }
    std::vector<OptionLine> lines;
    for (std::size_t k = 0; k < std::size(CLI_OPTIONS); ++k) {
        if (groups[k].empty()) continue;
        OptionLine line{CLI_OPTIONS[k].name, {}};
        // A comma can safely separate the words, since ObjectWord gives the index for a name that
        // holds one.
        JoinTo(line.selection, groups[k], ',');
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string SwitchesText(const SceneStore& store) {
    const os::PathParts scene = os::SplitPath(TextView(store.LoadedFileName));
    std::string text =
        "# Switches of " + scene.name + " for trivert-cli --switches and the TRIVERT desktop application.\n";
    // Both lists cover the live objects in index order, so entry i of each is the same object.
    const RowEdits loaded = LoadedRowEdits(store);
    const RowEdits now = TakeRowEdits(store);
    std::vector<SwitchState> from, to;
    for (const RowEdit& edit : loaded) from.push_back(edit.Switches);
    for (const RowEdit& edit : now) to.push_back(edit.Switches);
    for (const OptionLine& line : SwitchChanges(store, from, to))
        text += line.option + " " + QuoteWord(line.selection) + "\n";
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i].Name == loaded[i].Name) continue;
        // A line break would end the line early; the list never holds one.
        std::string name = now[i].Name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        // ObjectWord goes by the object's loaded name, not the new one, so the line finds its
        // object again after a fresh load.
        text += std::string(OptionName(CliOption::Rename)) + " " + QuoteWord(ObjectWord(store, static_cast<int>(i))) +
                " " + QuoteWord(name) + "\n";
    }
    return text + SaveSettingsText(store);
}

std::string SwitchesPathFor(std::string_view scenePath) {
    const os::PathParts parts = os::SplitPath(scenePath);
    return parts.folder + std::string(os::Stem(parts.name)) + ".trivert";
}

bool ReadSwitchesFile(const std::string& path, std::string& text, std::string& reason) {
    os::InputFile file;
    if (!file.Open(path.c_str())) {
        reason = "cannot be opened for reading";
        return false;
    }
    // Checked before the buffer is sized, so that picking some huge file by mistake does not
    // allocate memory for it.
    if (file.Size() > MAX_SWITCHES_FILE) {
        reason = "is larger than a switches file can be (1 MiB)";
        return false;
    }
    text.assign(static_cast<std::size_t>(file.Size()), '\0');
    // A short read counts as a failure; `text` may then be partly filled and must not be parsed.
    if (file.ReadAt(text.data(), text.size(), 0) != text.size()) {
        reason = "could not be read to its end";
        return false;
    }
    return true;
}

bool WriteSwitchesFile(const std::string& path, std::string_view text, int* error) {
    return os::WriteWholeFile(path, text.data(), text.size(), os::Durability::Synced, error);
}

std::string KeptSwitchesPathFor(std::string_view path) {
    return std::string(path) + "~";
}

// Copies the file byte for byte without parsing it, so comments and lines that ParseSwitches would
// refuse are kept too. The result is also false when there is no file to copy.
bool KeepSwitchesFile(const std::string& path) {
    os::InputFile file;
    if (!file.Open(path.c_str())) return false;
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    if (file.ReadAt(bytes.data(), bytes.size(), 0) != bytes.size()) return false;
    return os::WriteWholeFile(KeptSwitchesPathFor(path), bytes.data(), bytes.size(), os::Durability::Synced);
}

std::string QuoteWord(std::string_view word) {
    // An empty word must be quoted or it would vanish from the line. The list leaves out #,
    // blanks, quotes and the backslash, which SplitWords treats specially.
    const bool safe = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("_,./:=@%+-").find(c) != std::string_view::npos;
    });
    if (safe) return std::string(word);
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // is added and a new quote is opened: it's becomes 'it'\''s', which SplitWords joins
            // back into one word.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace trivert
