// The C include file writer, the binary chunk file writer, and saving them to files in a way
// that never leaves a partial file behind.
#include "export/Writers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/FloatFormat.h"
#include "export/IdentifierNames.h"
#include "geometry/Geometry.h"
#include "os/FileReplacement.h"

namespace trivert {

namespace {

constexpr const char* kWriteError = "Can't write this File";

// ---------------------------------------------------------------------------------------
// Output buffering

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// Gathers the output in one large buffer and hands it on in big pieces. After the first
// failure of the destination everything else is dropped and Ok() stays false.
class BufferedSink final : public ByteSink {
public:
    explicit BufferedSink(ByteSink& target) : target_(target), buffer_(new char[kBufferSize]) {}

    bool Write(const char* data, std::size_t size) override {
        if (size > kBufferSize - used_) {
            Flush();
            if (size >= kBufferSize) {
                if (ok_) ok_ = target_.Write(data, size);
                return ok_;
            }
        }
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
        return ok_;
    }

    // Room for `n` (at most kBufferSize) bytes; fill it and pass the end to Commit.
    char* Reserve(std::size_t n) {
        if (n > kBufferSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    bool Flush() {
        if (used_ > 0 && ok_) ok_ = target_.Write(buffer_.get(), used_);
        used_ = 0;
        return ok_;
    }
    bool Ok() const { return ok_; }

private:
    ByteSink& target_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// ---------------------------------------------------------------------------------------
// What the store holds, bounded by what its tables and arrays can really hold.

int ObjectTotal(const SceneStore& store) { return std::clamp(store.ObjectCount, 0, MAX_OBJECTS); }
int MaterialTotal(const SceneStore& store) { return std::clamp(store.MaterialCount, 0, MAX_MATERIALS); }

// Vertices that Vertex, Normals and UV all hold.
int VertexTotal(const MeshObject& o) {
    if (!o.Vertex || !o.Normals || !o.UV) return 0;
    return std::max(0, std::min(o.NumVertex, o.VertexCapacity));
}

int FaceTotal(const MeshObject& o) {
    if (!o.Faces) return 0;
    return std::max(0, std::min(o.NumFaces, o.FaceCapacity));
}

// ---------------------------------------------------------------------------------------
// C include file text

// One value for a template directive.
struct Arg {
    enum class Kind { Int, Text, Quoted, Float };
    Kind kind;
    long long i = 0;
    std::string_view s;
    float f = 0.0f;

    Arg(int value) : kind(Kind::Int), i(value) {}
    Arg(std::string_view value) : kind(Kind::Text), s(value) {}
    Arg(const char* value) : kind(Kind::Text), s(value) {}
    Arg(float value) : kind(Kind::Float), f(value) {}
};

// A text written between double quotes, escaped so that any byte survives as C source.
Arg Quoted(std::string_view text) {
    Arg a(text);
    a.kind = Arg::Kind::Quoted;
    return a;
}

class TextWriter {
public:
    explicit TextWriter(BufferedSink& out) : out_(out) {}

    // Template text with '\n' written as CR LF; each directive takes the next argument:
    // "%d" integer, "%s" text, "%f" float with six decimals, and a width such as "%3d" or
    // "%10s" right-aligns in a field of at least that many characters.
    void Format(std::string_view tmpl, std::initializer_list<Arg> args) {
        const Arg* next = args.begin();
        std::size_t i = 0;
        while (i < tmpl.size()) {
            const std::size_t special = tmpl.find_first_of("%\n", i);
            if (special == std::string_view::npos) {
                out_.Write(tmpl.data() + i, tmpl.size() - i);
                break;
            }
            out_.Write(tmpl.data() + i, special - i);
            i = special + 1;
            if (tmpl[special] == '\n') {
                out_.Write("\r\n", 2);
                continue;
            }
            int width = 0;
            while (i < tmpl.size() && tmpl[i] >= '0' && tmpl[i] <= '9') width = width * 10 + (tmpl[i++] - '0');
            const char directive = i < tmpl.size() ? tmpl[i++] : '\0';
            if (next == args.end()) continue;
            const Arg& arg = *next++;
            (void)directive;  // the argument's own kind decides how it is written
            Put(arg, width);
        }
    }

    // "   { x, z, y }," entries of an array of vectors, four to a line.
    void VectorEntries(const Vec3* values, int count) {
        for (int j = 0; j < count; ++j) {
            char* p = out_.Reserve(3 * FIXED6_MAX_CHARS + 32);
            p = Copy(p, "   { ");
            p = FormatFixed6(p, values[j].x);
            p = Copy(p, "f, ");
            p = FormatFixed6(p, values[j].z);
            p = Copy(p, "f, ");
            p = FormatFixed6(p, values[j].y);
            p = Copy(p, "f },");
            if (j % 4 == 3) p = Copy(p, "\r\n");
            out_.Commit(p);
        }
    }

    // "   { u, v }," entries, four to a line.
    void TexCoordEntries(const TexCoord* values, int count) {
        for (int j = 0; j < count; ++j) {
            char* p = out_.Reserve(2 * FIXED6_MAX_CHARS + 32);
            p = Copy(p, "   { ");
            p = FormatFixed6(p, values[j].u);
            p = Copy(p, "f, ");
            p = FormatFixed6(p, values[j].v);
            p = Copy(p, "f },");
            if (j % 4 == 3) p = Copy(p, "\r\n");
            out_.Commit(p);
        }
    }

    // "   { c, b, a }," entries with each index right-aligned to three characters.
    void FaceEntries(const Face* faces, int count) {
        for (int j = 0; j < count; ++j) {
            char* p = out_.Reserve(64);
            p = Copy(p, "   { ");
            p = Int3(p, faces[j].c);
            p = Copy(p, ", ");
            p = Int3(p, faces[j].b);
            p = Copy(p, ", ");
            p = Int3(p, faces[j].a);
            p = Copy(p, " },");
            if (j % 4 == 3) p = Copy(p, "\r\n");
            out_.Commit(p);
        }
    }

private:
    template <std::size_t N>
    static char* Copy(char* p, const char (&text)[N]) {
        std::memcpy(p, text, N - 1);
        return p + N - 1;
    }

    static char* Int3(char* p, unsigned value) {
        if (value < 10) {
            p[0] = ' ';
            p[1] = ' ';
            p[2] = static_cast<char>('0' + value);
            return p + 3;
        }
        if (value < 100) {
            p[0] = ' ';
            p[1] = static_cast<char>('0' + value / 10);
            p[2] = static_cast<char>('0' + value % 10);
            return p + 3;
        }
        return std::to_chars(p, p + 16, value).ptr;
    }

    void Pad(std::size_t length, int width) {
        for (std::size_t k = length; k < static_cast<std::size_t>(std::max(width, 0)); ++k) out_.Write(" ", 1);
    }

    void Put(const Arg& arg, int width) {
        switch (arg.kind) {
            case Arg::Kind::Int: {
                char digits[24];
                const char* end = std::to_chars(digits, digits + sizeof digits, arg.i).ptr;
                Pad(static_cast<std::size_t>(end - digits), width);
                out_.Write(digits, static_cast<std::size_t>(end - digits));
                break;
            }
            case Arg::Kind::Text:
                Pad(arg.s.size(), width);
                out_.Write(arg.s.data(), arg.s.size());
                break;
            case Arg::Kind::Quoted:
                PutEscaped(arg.s);
                break;
            case Arg::Kind::Float: {
                char digits[FIXED6_MAX_CHARS];
                const char* end = FormatFixed6(digits, arg.f);
                out_.Write(digits, static_cast<std::size_t>(end - digits));
                break;
            }
        }
    }

    // Backslash and double quote get a backslash; control bytes, DEL and bytes from 0x80 up
    // become three-digit octal escapes; everything else is written as it is.
    void PutEscaped(std::string_view text) {
        for (const char ch : text) {
            const auto byte = static_cast<unsigned char>(ch);
            if (ch == '\\' || ch == '"') {
                const char escaped[2] = {'\\', ch};
                out_.Write(escaped, 2);
            } else if (byte < 0x20 || byte >= 0x7F) {
                const char escaped[4] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                         static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
                out_.Write(escaped, 4);
            } else {
                out_.Write(&ch, 1);
            }
        }
    }

    BufferedSink& out_;
};

// The names the identifiers of the exported objects carry, by object index.
std::vector<std::string> IdentifierNames(const SceneStore& store) {
    std::vector<ObjectName> objects;
    for (int i = 0; i < ObjectTotal(store); ++i) objects.push_back({TextView(store.Objects[i].Name), store.Rows[i].Add != 0});
    return PickIdentifierNames(objects);
}

// The block of one object; `name` is the name its identifiers carry, the heading shows the
// stored one.
void RenderObjectBlock(TextWriter& w, const MeshObject& o, const ObjectRow& row, std::string_view name) {
    const int nv = VertexTotal(o);
    const int nf = FaceTotal(o);

    w.Format("\n\n/***********************************************\n", {});
    w.Format("                 %10s\n", {TextView(o.Name)});
    w.Format("***********************************************/\n\n", {});
    w.Format("int   NumFaces_%s  = %d;\n", {name, nf});
    w.Format("int   NumVertex_%s = %d;\n", {name, nv});
    w.Format("int   TexMap_%s    = %s;\n", {name, row.UVMap != 0 ? "TRUE" : "FALSE"});
    w.Format("int   Material_%s  = M_%s;\n", {name, TextView(o.MaterialName)});
    w.Format("float Center_%s[3] = {%ff,  %ff,  %ff};\n\n", {name, o.Center.x, o.Center.z, o.Center.y});

    w.Format("float Vertex_%s[][3] = {\n", {name});
    w.VectorEntries(o.Vertex.get(), nv);
    w.Format("\n{ 0.0f, 0.0f, 0.0f } };    // End of Vertex_%s\n\n", {name});

    w.Format("float Normals_%s[][3] = {\n", {name});
    w.VectorEntries(o.Normals.get(), nv);
    w.Format("\n{ 0.0f, 0.0f, 0.0f } };    // End of Normals_%s\n\n", {name});

    w.Format("float UV_%s[][2] = {\n", {name});
    if (row.UVMap != 0) w.TexCoordEntries(o.UV.get(), nv);
    w.Format("\n{0.0f, 0.0f} };    // End of UV_%s\n\n", {name});

    w.Format("int Faces_%s[][3] = {\n", {name});
    w.FaceEntries(o.Faces.get(), nf);
    w.Format("{0, 0, 0} };    // End of Faces_%s\n\n", {name});
}

void RenderInclude(const SceneStore& store, BufferedSink& out) {
    TextWriter w(out);
    const int objects = ObjectTotal(store);
    const int materials = MaterialTotal(store);
    const std::vector<std::string> names = IdentifierNames(store);

    w.Format("/* Mesh data for Vexalon applications, generated by TRIVERT. */\n\n", {});

    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string upper = UpperCase(names[i]);
        w.Format("#define %s %d\n", {std::string_view(upper), i});
    }
    w.Format("\n#define NUM_MESHES %d\n\n", {objects});
    const Vec3& g = store.GroupCenter;
    w.Format("float GroupCenter[3] = {%ff,  %ff,  %ff};\n\n", {g.x, g.z, g.y});

    w.Format("\n/***********************************************\n", {});
    w.Format("                    MATERIALS\n", {});
    w.Format("***********************************************/\n\n", {});
    w.Format("#define M_NULL 0\n", {});
    for (int m = 0; m < materials; ++m) w.Format("#define M_%s %d\n", {TextView(store.Materials[m].MatName), m});
    w.Format("\nint NumMaterials = %d;\n\n", {materials});
    w.Format(
        "struct TagMatInfo { char  *MatName;\n                    char  *MatFile;\n\t\t\t\t\tint   MatAlphaMap;\n"
        "                    float MatAmbient[3];\n                    float MatDiffuse[3];\n"
        "                    float MatSpecular[3];\n                    float MatShininess;\n"
        "                    float MatTransparency;\n                    short MatShading;\n"
        "                  } MatInfo[%d] = {\n",
        {materials + 1});
    for (int m = 0; m < materials; ++m) {
        const MaterialRecord& r = store.Materials[m];
        w.Format(
            "\"%s\",\n                 \"%s\",\n\t\t\t\t %d,\n                 {%ff, %ff, %ff},\n"
            "                 {%ff, %ff, %ff},\n                 {%ff, %ff, %ff},\n                 %ff,\n"
            "                 %ff,\n                 %d,\n\n",
            {Quoted(TextView(r.MatName)), Quoted(TextView(r.MatFile)), r.MatAlphaMap, r.MatAmbient[0],
             r.MatAmbient[1], r.MatAmbient[2], r.MatDiffuse[0], r.MatDiffuse[1], r.MatDiffuse[2], r.MatSpecular[0],
             r.MatSpecular[1], r.MatSpecular[2], r.MatShininess, r.MatTransparency, static_cast<int>(r.MatShading)});
    }
    w.Format("NULL };\n", {});

    for (int i = 0; i < objects && out.Ok(); ++i) {
        if (store.Rows[i].Add != 0) RenderObjectBlock(w, store.Objects[i], store.Rows[i], names[i]);
    }

    w.Format("\n/************************************************/\n", {});
    w.Format("/*             Structure of Meshes              */\n", {});
    w.Format("/************************************************/\n\n", {});
    w.Format(
        " struct TagMeshes { int   NumVertex; \n                    int   NumFaces;\n"
        "                    int   TexMap;\n                    int   Material;\n"
        "                    float Center[3];\n                    float *Vertex;\n"
        "                    float *UV;\n                    float *Normals;\n"
        "                    int   *Faces;\n                    } Mesh[%d];\n\n",
        {objects});
    w.Format("/*---------------------------------------------------------------------*/\n", {});
    w.Format("void CreateMeshesArray (void) {\n\n", {});
    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string_view n = names[i];
        w.Format(
            "          Mesh[%d].NumVertex = NumVertex_%s; \n          Mesh[%d].NumFaces  = NumFaces_%s;\n"
            "          Mesh[%d].TexMap    = TexMap_%s;\n          Mesh[%d].Material  = Material_%s;\n"
            "          Mesh[%d].Center[0] = Center_%s[0];\n          Mesh[%d].Center[1] = Center_%s[1];\n"
            "          Mesh[%d].Center[2] = Center_%s[2];\n          Mesh[%d].Vertex    = (float *)Vertex_%s;\n"
            "          Mesh[%d].UV        = (float *)UV_%s;\n          Mesh[%d].Normals   = (float *)Normals_%s;\n"
            "          Mesh[%d].Faces     = (int *)Faces_%s;\n\n",
            {i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n});
    }
    w.Format("} // End of CreateMeshesArray() \n", {});
}

// ---------------------------------------------------------------------------------------
// Binary chunk file

bool PutInt(ByteSink& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    return out.Write(bytes, 4);
}

char* PutFloatBits(char* p, float value) {
    std::uint32_t v;
    std::memcpy(&v, &value, 4);
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    p[2] = static_cast<char>((v >> 16) & 0xFF);
    p[3] = static_cast<char>(v >> 24);
    return p + 4;
}

void PutFloat(BufferedSink& out, float value) { out.Commit(PutFloatBits(out.Reserve(4), value)); }

void PutString(BufferedSink& out, std::string_view text) {
    PutInt(out, static_cast<std::int32_t>(text.size()));
    out.Write(text.data(), text.size());
}

// Vectors as x, z, y.
void PutVectors(BufferedSink& out, const Vec3* values, int count) {
    for (int j = 0; j < count; ++j) {
        char* p = out.Reserve(12);
        p = PutFloatBits(p, values[j].x);
        p = PutFloatBits(p, values[j].z);
        p = PutFloatBits(p, values[j].y);
        out.Commit(p);
    }
}

// Smallest material index whose name equals the object's material name, else MaterialCount.
int MaterialIndex(const SceneStore& store, const MeshObject& o) {
    const int materials = MaterialTotal(store);
    const std::string_view wanted = TextView(o.MaterialName);
    for (int m = 0; m < materials; ++m) {
        if (TextView(store.Materials[m].MatName) == wanted) return m;
    }
    return materials;
}

void RenderObjectChunks(const SceneStore& store, const MeshObject& o, BufferedSink& out) {
    const std::string_view name = TextView(o.Name);
    const int nv = VertexTotal(o);
    const int nf = FaceTotal(o);
    const int t = o.HasTexVerts != 0 ? nv : 0;

    WriteChunkHeader(3, static_cast<std::int32_t>(name.size()) + 8, out);
    PutString(out, name);
    PutInt(out, 0);

    const int material = MaterialIndex(store, o);
    WriteChunkHeader(16, 12, out);
    PutInt(out, material);
    PutInt(out, 0);
    PutInt(out, 0);

    // Only a material of this file lends its colours; an unmatched one gives zeros.
    static const MaterialRecord kNoMaterial{};
    const MaterialRecord& r = material < MaterialTotal(store) ? store.Materials[material] : kNoMaterial;
    const float* colours[3] = {r.MatDiffuse, r.MatAmbient, r.MatSpecular};
    const std::int32_t colourIds[3] = {14, 18, 19};
    for (int k = 0; k < 3; ++k) {
        WriteChunkHeader(colourIds[k], 12, out);
        for (int c = 0; c < 3; ++c) PutFloat(out, colours[k][c]);
    }
    WriteChunkHeader(17, 4, out);
    PutFloat(out, r.MatTransparency);

    WriteChunkHeader(8, 4, out);
    PutInt(out, 0);

    WriteChunkHeader(9, 24 * nv + 12 + 8 * t, out);
    PutInt(out, nv);
    PutVectors(out, o.Vertex.get(), nv);
    PutInt(out, nv);
    PutVectors(out, o.Normals.get(), nv);
    PutInt(out, t);
    for (int j = 0; j < t; ++j) {
        char* p = out.Reserve(8);
        p = PutFloatBits(p, o.UV[j].u);
        p = PutFloatBits(p, o.UV[j].v);
        out.Commit(p);
    }

    WriteChunkHeader(15, 12 * nf + 8, out);
    PutInt(out, 3);
    PutInt(out, nf);
    for (int j = 0; j < nf; ++j) {
        const Face& f = o.Faces[j];
        PutInt(out, f.c);
        PutInt(out, f.b);
        PutInt(out, f.a);
    }

    WriteChunkHeader(20, 0, out);
}

void RenderBinary(const SceneStore& store, BufferedSink& out) {
    out.Write("ZEBB", 4);
    WriteChunkHeader(1, 5, out);
    out.Write("01000", 5);

    const int materials = MaterialTotal(store);
    for (int m = 0; m < materials; ++m) {
        const MaterialRecord& r = store.Materials[m];
        const std::string_view file = TextView(r.MatFile);
        WriteChunkHeader(11, static_cast<std::int32_t>(file.size()) + 16, out);
        PutString(out, file);
        PutInt(out, r.MatAlphaMap);
        PutInt(out, 1);
        PutInt(out, 1);
    }

    const int objects = ObjectTotal(store);
    for (int i = 0; i < objects && out.Ok(); ++i) {
        if (store.Rows[i].Add != 0) RenderObjectChunks(store, store.Objects[i], out);
    }
    WriteChunkHeader(-1, 0, out);
}

// ---------------------------------------------------------------------------------------
// Files

// Hands the writers' bytes to the file being saved.
class FileSink final : public ByteSink {
public:
    explicit FileSink(os::FileReplacement& file) : file_(file) {}
    bool Write(const char* data, std::size_t size) override { return file_.Write(data, size); }

private:
    os::FileReplacement& file_;
};

// Writes the file at `path` as `render` produces it, through os::FileReplacement: a failure
// leaves any earlier file untouched and no partial one behind. Returns false on any failure.
template <typename Render>
bool SaveFile(const std::string& path, Render&& render) {
    os::FileReplacement file;
    if (!file.Open(path)) return false;
    FileSink sink(file);
    BufferedSink out(sink);
    render(out);
    const bool written = out.Flush();
    return file.Finish(written);
}

}  // namespace

bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out) {
    const bool idWritten = PutInt(out, id);
    return PutInt(out, payloadLength + 8) && idWritten;
}

bool RenderIncludeFile(const SceneStore& store, ByteSink& sink) {
    BufferedSink out(sink);
    RenderInclude(store, out);
    return out.Flush();
}

bool RenderBinaryFile(const SceneStore& store, ByteSink& sink) {
    BufferedSink out(sink);
    RenderBinary(store, out);
    return out.Flush();
}

void WriteIncludeFile(SceneStore& store, Platform& platform) {
    if (store.ObjectCount <= 0) return;
    SplitWrapSeams(store);
    const std::string path(TextView(store.IncludeFileName));
    if (!SaveFile(path, [&](BufferedSink& out) { RenderInclude(store, out); })) platform.ShowErrorBox(kWriteError);
}

void WriteBinaryFile(SceneStore& store, Platform& platform) {
    if (store.ObjectCount <= 0) return;
    SplitWrapSeams(store);
    const std::string path(TextView(store.BinaryFileName));
    if (!SaveFile(path, [&](BufferedSink& out) { RenderBinary(store, out); })) platform.ShowErrorBox(kWriteError);
}

}  // namespace trivert
