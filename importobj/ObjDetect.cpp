/*
 * Judges a file's head by one line: the scanner hands out lines, blank and comment ones are passed
 * over, and the first word of the next one is looked up, case and all, in a fixed table.
 */
#include "importobj/ObjDetect.h"

#include <algorithm>
#include <string_view>

#include "importobj/ObjLineScanner.h"

namespace trivert {

namespace {

// The statements an OBJ file is made of; its first one is expected among them.
constexpr std::string_view STATEMENTS[] = {
    "v",     "vt",       "vn",       "vp",     "f",      "fo",         "l",         "p",    "o",    "g",    "s",
    "mg",    "mtllib",   "usemtl",   "maplib", "usemap", "cstype",     "deg",       "bmat", "step", "curv", "curv2",
    "surf",  "parm",     "trim",     "hole",   "scrv",   "sp",         "end",       "con",  "call", "csh",  "lod",
    "bevel", "c_interp", "d_interp", "ctech",  "stech",  "shadow_obj", "trace_obj", "t"};

}  // namespace

bool LooksLikeObj(std::span<const std::uint8_t> head) {
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.find('\0') != std::string_view::npos) return false;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ObjLineScanner scanner(text);
    std::string_view line;
    while (scanner.Next(line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string_view word = FirstWord(line);
        // The first real line settles it: "v 1 0 0" gives true and "solid part" false, whatever
        // follows.
        return std::find(std::begin(STATEMENTS), std::end(STATEMENTS), word) != std::end(STATEMENTS);
    }
    // Reached when the head is empty or holds nothing but blank and comment lines.
    return false;
}

}  // namespace trivert
