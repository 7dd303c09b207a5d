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
#include <system_error>
#include <thread>
#include <vector>

#include "export/BlockPipeline.h"
#include "export/FloatFormat.h"
#include "export/IdentifierNames.h"
#include "export/TextFormat.h"
#include "geometry/Geometry.h"
#include "os/FileReplacement.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

constexpr const char* kWriteError = "Can't write this File";

// ---------------------------------------------------------------------------------------
// Output buffering

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// Gathers the output in one large buffer and hands it on in big pieces: written to a sink,
// or, with a pipeline, each full buffer goes to its writer thread and an empty block of the
// pipeline takes its place. After the first failure of the destination everything else is
// dropped and Ok() stays false.
class BufferedSink final : public ByteSink {
public:
    explicit BufferedSink(ByteSink& target)
        : target_(&target), own_(new char[kBufferSize]), data_(own_.get()), capacity_(kBufferSize) {}
    // Fills `first`, then the blocks that `channel` hands back.
    BufferedSink(BlockChannel& channel, char* first)
        : pipeline_(&channel), data_(first), capacity_(channel.BlockBytes()) {}

    bool Write(const char* data, std::size_t size) override {
        if (size >= capacity_ && pipeline_ == nullptr) {
            // A piece of a buffer's size or more goes straight to the sink.
            Flush();
            if (ok_) ok_ = target_->Write(data, size);
            return ok_;
        }
        if (size > capacity_ - used_) {
            Flush();
            // Into the pipeline's blocks a long piece goes one block at a time.
            for (; size > capacity_ && ok_; data += capacity_, size -= capacity_) {
                std::memcpy(data_, data, capacity_);
                used_ = capacity_;
                Flush();
            }
            if (size > capacity_) return ok_;
        }
        std::memcpy(data_ + used_, data, size);
        used_ += size;
        return ok_;
    }

    // Room for `n` (at most the buffer's size) bytes; fill it and pass the end to Commit.
    char* Reserve(std::size_t n) {
        if (n > capacity_ - used_) Flush();
        return data_ + used_;
    }
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - data_); }

    bool Flush() {
        if (used_ > 0 && ok_) {
            if (pipeline_ == nullptr) {
                ok_ = target_->Write(data_, used_);
            } else if (char* next = pipeline_->HandOver(data_, used_)) {
                data_ = next;
            } else {
                ok_ = false;
            }
        }
        used_ = 0;
        return ok_;
    }
    bool Ok() const { return ok_; }
    // The block being filled and its bytes so far.
    char* Block() const { return data_; }
    std::size_t Pending() const { return used_; }

private:
    ByteSink* target_ = nullptr;
    BlockChannel* pipeline_ = nullptr;
    std::unique_ptr<char[]> own_;
    char* data_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// ---------------------------------------------------------------------------------------
// What the store holds, bounded by what its tables and arrays can really hold.


// ---------------------------------------------------------------------------------------
// C include file text

// One value for a template directive.
struct Arg {
    using Kind = FormatKind;
    Kind kind;
    long long i = 0;
    std::string_view s;
    float f = 0.0f;

    Arg(int value) : kind(Kind::Int), i(value) {}
    Arg(std::string_view value) : kind(Kind::Text), s(value) {}
    Arg(const char* value) : kind(Kind::Text), s(value) {}
    Arg(QuotedText value) : kind(Kind::Quoted), s(value.text) {}
    Arg(float value) : kind(Kind::Float), f(value) {}
};

class TextWriter {
public:
    explicit TextWriter(BufferedSink& out) : out_(out) {}

    // Template text with '\n' written as CR LF; each directive takes the next argument:
    // "%d" integer, "%s" text, "%f" float with six decimals, and a width such as "%3d" or
    // "%10s" right-aligns in a field of at least that many characters. The directives are
    // checked against the arguments' types at compile time (TextFormat.h).
    template <typename... Args>
    void Format(CheckedTemplate<Args...> tmpl, const Args&... args) {
        Write(tmpl.Text(), {Arg(args)...});
    }

    // "   { x, z, y }," entries of an array of vectors, four to a line.
    void VectorEntries(const Vec3* values, int count) {
        for (int j = 0; j < count && out_.Ok(); ++j) {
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
        for (int j = 0; j < count && out_.Ok(); ++j) {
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
        for (int j = 0; j < count && out_.Ok(); ++j) {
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
    void Write(std::string_view tmpl, std::initializer_list<Arg> args) {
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
            ++i;  // the directive's letter, which agrees with the argument's kind
            Put(*next++, width);
        }
    }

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

// An object's arrays in the order of the file.
enum ObjectArray { kVertexArray, kNormalsArray, kUVArray, kFacesArray, kObjectArrays };

// Entries of one array of an object.
int ArrayEntryTotal(const MeshObject& o, const ObjectRow& row, int array) {
    if (array == kFacesArray) return UsableFaceCount(o);
    if (array == kUVArray && row.UVMap == 0) return 0;
    return UsableVertexCount(o);
}

// The heading of an object's block and its single values.
void RenderObjectHeading(TextWriter& w, const MeshObject& o, const ObjectRow& row, std::string_view name,
                         std::string_view material) {
    w.Format("\n\n/***********************************************\n");
    w.Format("                 %10s\n", TextView(o.Name));
    w.Format("***********************************************/\n\n");
    w.Format("int   NumFaces_%s  = %d;\n", name, UsableFaceCount(o));
    w.Format("int   NumVertex_%s = %d;\n", name, UsableVertexCount(o));
    w.Format("int   TexMap_%s    = %s;\n", name, row.UVMap != 0 ? "TRUE" : "FALSE");
    w.Format("int   Material_%s  = %s;\n", name, material);
    w.Format("float Center_%s[3] = {%ff,  %ff,  %ff};\n\n", name, o.Center.x, o.Center.z, o.Center.y);
}

void RenderArrayOpening(TextWriter& w, std::string_view name, int array) {
    switch (array) {
        case kVertexArray: w.Format("float Vertex_%s[][3] = {\n", name); break;
        case kNormalsArray: w.Format("float Normals_%s[][3] = {\n", name); break;
        case kUVArray: w.Format("float UV_%s[][2] = {\n", name); break;
        default: w.Format("int Faces_%s[][3] = {\n", name); break;
    }
}

void RenderArrayClosing(TextWriter& w, std::string_view name, int array) {
    switch (array) {
        case kVertexArray: w.Format("\n{ 0.0f, 0.0f, 0.0f } };    // End of Vertex_%s\n\n", name); break;
        case kNormalsArray: w.Format("\n{ 0.0f, 0.0f, 0.0f } };    // End of Normals_%s\n\n", name); break;
        case kUVArray: w.Format("\n{0.0f, 0.0f} };    // End of UV_%s\n\n", name); break;
        default: w.Format("{0, 0, 0} };    // End of Faces_%s\n\n", name); break;
    }
}

// Entries [from, to) of one array; `from` is a multiple of four, so that the lines break
// where they do when the array is written whole.
void RenderArrayEntries(TextWriter& w, const MeshObject& o, int array, int from, int to) {
    switch (array) {
        case kVertexArray: w.VectorEntries(o.Vertex.get() + from, to - from); break;
        case kNormalsArray: w.VectorEntries(o.Normals.get() + from, to - from); break;
        case kUVArray: w.TexCoordEntries(o.UV.get() + from, to - from); break;
        default: w.FaceEntries(o.Faces.get() + from, to - from); break;
    }
}

// Entries [from, to) of one array of an object, with the text before the array when `from`
// is 0 (for the first array also the object's heading) and after it when `to` ends it.
// The identifiers carry the name picked for object `i`, the heading shows the stored one.
void RenderArrayPart(TextWriter& w, const SceneStore& store, const IncludeNames& names, int i, int array, int from,
                     int to) {
    const MeshObject& o = store.Objects[i];
    const ObjectRow& row = store.Rows[i];
    const std::string_view name = names.objectNames[i];
    if (from == 0) {
        if (array == kVertexArray) RenderObjectHeading(w, o, row, name, names.materialReferences[i]);
        RenderArrayOpening(w, name, array);
    }
    RenderArrayEntries(w, o, array, from, to);
    if (to == ArrayEntryTotal(o, row, array)) RenderArrayClosing(w, name, array);
}

// The block of one object.
void RenderObjectBlock(TextWriter& w, const SceneStore& store, const IncludeNames& names, int i) {
    for (int array = 0; array < kObjectArrays; ++array) {
        RenderArrayPart(w, store, names, i, array, 0, ArrayEntryTotal(store.Objects[i], store.Rows[i], array));
    }
}

// The opening comment, an index constant for each exported object, their number and the
// group centre.
void RenderIncludeHeader(TextWriter& w, const SceneStore& store, const IncludeNames& names) {
    const int objects = LiveObjectCount(store);
    w.Format("/* Mesh data for Vexalon applications, generated by TRIVERT. */\n\n");

    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string upper = UpperCase(names.objectNames[i]);
        w.Format("#define %s %d\n", std::string_view(upper), i);
    }
    w.Format("\n#define NUM_MESHES %d\n\n", objects);
    const Vec3& g = store.GroupCenter;
    w.Format("float GroupCenter[3] = {%ff,  %ff,  %ff};\n\n", g.x, g.z, g.y);
}

// The material constants, their number and the MatInfo table.
void RenderMaterials(TextWriter& w, const SceneStore& store, const IncludeNames& names) {
    const int materials = LiveMaterialCount(store);

    w.Format("\n/***********************************************\n");
    w.Format("                    MATERIALS\n");
    w.Format("***********************************************/\n\n");
    w.Format("#define M_NULL 0\n");
    for (int m = 0; m < materials; ++m) w.Format("#define %s %d\n", std::string_view(names.materialConstants[m]), m);
    w.Format("\nint NumMaterials = %d;\n\n", materials);
    w.Format(
        "struct TagMatInfo { char  *MatName;\n                    char  *MatFile;\n\t\t\t\t\tint   MatAlphaMap;\n"
        "                    float MatAmbient[3];\n                    float MatDiffuse[3];\n"
        "                    float MatSpecular[3];\n                    float MatShininess;\n"
        "                    float MatTransparency;\n                    short MatShading;\n"
        "                  } MatInfo[%d] = {\n",
        materials + 1);
    for (int m = 0; m < materials; ++m) {
        const MaterialRecord& r = store.Materials[m];
        w.Format(
            "\"%s\",\n                 \"%s\",\n\t\t\t\t %d,\n                 {%ff, %ff, %ff},\n"
            "                 {%ff, %ff, %ff},\n                 {%ff, %ff, %ff},\n                 %ff,\n"
            "                 %ff,\n                 %d,\n\n",
            Quoted(TextView(r.MatName)), Quoted(TextView(r.MatFile)), r.MatAlphaMap, r.MatAmbient[0], r.MatAmbient[1],
            r.MatAmbient[2], r.MatDiffuse[0], r.MatDiffuse[1], r.MatDiffuse[2], r.MatSpecular[0], r.MatSpecular[1],
            r.MatSpecular[2], r.MatShininess, r.MatTransparency, static_cast<int>(r.MatShading));
    }
    w.Format("NULL };\n");
}

// The Mesh table and CreateMeshesArray, which points it at the exported objects' arrays.
void RenderMeshStructure(TextWriter& w, const SceneStore& store, const IncludeNames& names) {
    const int objects = LiveObjectCount(store);
    w.Format("\n/************************************************/\n");
    w.Format("/*             Structure of Meshes              */\n");
    w.Format("/************************************************/\n\n");
    w.Format(
        " struct TagMeshes { int   NumVertex; \n                    int   NumFaces;\n"
        "                    int   TexMap;\n                    int   Material;\n"
        "                    float Center[3];\n                    float *Vertex;\n"
        "                    float *UV;\n                    float *Normals;\n"
        "                    int   *Faces;\n                    } Mesh[%d];\n\n",
        objects);
    w.Format("/*---------------------------------------------------------------------*/\n");
    w.Format("void CreateMeshesArray (void) {\n\n");
    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string_view n = names.objectNames[i];
        w.Format(
            "          Mesh[%d].NumVertex = NumVertex_%s; \n          Mesh[%d].NumFaces  = NumFaces_%s;\n"
            "          Mesh[%d].TexMap    = TexMap_%s;\n          Mesh[%d].Material  = Material_%s;\n"
            "          Mesh[%d].Center[0] = Center_%s[0];\n          Mesh[%d].Center[1] = Center_%s[1];\n"
            "          Mesh[%d].Center[2] = Center_%s[2];\n          Mesh[%d].Vertex    = (float *)Vertex_%s;\n"
            "          Mesh[%d].UV        = (float *)UV_%s;\n          Mesh[%d].Normals   = (float *)Normals_%s;\n"
            "          Mesh[%d].Faces     = (int *)Faces_%s;\n\n",
            i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n, i, n);
    }
    w.Format("} // End of CreateMeshesArray() \n");
}

void RenderInclude(const SceneStore& store, BufferedSink& out) {
    TextWriter w(out);
    const IncludeNames names = PickIncludeNames(store);
    RenderIncludeHeader(w, store, names);
    RenderMaterials(w, store, names);
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects && out.Ok(); ++i) {
        if (store.Rows[i].Add != 0) RenderObjectBlock(w, store, names, i);
    }
    RenderMeshStructure(w, store, names);
}

// ---------------------------------------------------------------------------------------
// C include file formatted by several threads

// A piece of the include file: the opening (comment, index constants, materials), part of
// one array of an object, or the closing Mesh structure.
struct IncludePiece {
    enum Kind { Opening, ArrayPart, Closing } kind;
    int object = 0;
    int array = 0;
    int from = 0;
    int to = 0;
};

// The include file's pieces in file order; an array's entries are cut into parts of at most
// `partEntries` (a multiple of four).
std::vector<IncludePiece> IncludePieces(const SceneStore& store, int partEntries) {
    std::vector<IncludePiece> pieces{{IncludePiece::Opening}};
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add == 0) continue;
        for (int array = 0; array < kObjectArrays; ++array) {
            const int total = ArrayEntryTotal(store.Objects[i], store.Rows[i], array);
            int from = 0;
            do {
                const int to = total - from > partEntries ? from + partEntries : total;
                pieces.push_back({IncludePiece::ArrayPart, i, array, from, to});
                from = to;
            } while (from < total);
        }
    }
    pieces.push_back({IncludePiece::Closing});
    return pieces;
}

// What every formatting thread shares; everything but `blocks` is read only.
struct IncludeJob {
    const SceneStore& store;
    const IncludeNames& names;
    const std::vector<IncludePiece>& pieces;
    OrderedBlocks& blocks;
};

void RenderPiece(TextWriter& w, const IncludeJob& job, const IncludePiece& piece) {
    const SceneStore& store = job.store;
    switch (piece.kind) {
        case IncludePiece::Opening:
            RenderIncludeHeader(w, store, job.names);
            RenderMaterials(w, store, job.names);
            break;
        case IncludePiece::ArrayPart:
            RenderArrayPart(w, store, job.names, piece.object, piece.array, piece.from, piece.to);
            break;
        case IncludePiece::Closing: RenderMeshStructure(w, store, job.names); break;
    }
}

// The blocks of one piece: each full one joins the piece's chain, and the next comes from
// the pool.
class PieceChannel final : public BlockChannel {
public:
    PieceChannel(OrderedBlocks& blocks, int piece) : blocks_(blocks), piece_(piece) {}
    std::size_t BlockBytes() const override { return blocks_.BlockBytes(); }
    char* HandOver(char* block, std::size_t used) override { return blocks_.HandOver(piece_, block, used); }

private:
    OrderedBlocks& blocks_;
    int piece_;
};

// One formatting thread: takes the next piece in file order until none is left or the
// output has failed.
void FormatPieces(const IncludeJob& job) {
    try {
        for (int piece; (piece = job.blocks.Claim()) >= 0;) {
            char* first = job.blocks.Take(piece);
            if (first == nullptr) return;
            PieceChannel channel(job.blocks, piece);
            BufferedSink out(channel, first);
            TextWriter w(out);
            RenderPiece(w, job, job.pieces[static_cast<std::size_t>(piece)]);
            if (!out.Ok()) return;
            job.blocks.Complete(piece, out.Block(), out.Pending());
        }
    } catch (const std::exception&) {
        job.blocks.Fail();  // out of memory: the save fails as a whole
    }
}

constexpr int kIncludePartEntries = 8192;

int DefaultFormattingThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// The formatting threads besides the caller; as many as can be had.
std::vector<std::thread> StartFormatters(const IncludeJob& job, int count) {
    std::vector<std::thread> threads;
    try {
        for (int t = 0; t < count; ++t) threads.emplace_back([&job] { FormatPieces(job); });
    } catch (const std::system_error&) {
        // Fewer threads share the pieces.
    }
    return threads;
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
    const int m = FindMaterial(store, TextView(o.MaterialName));
    return m >= 0 ? m : LiveMaterialCount(store);
}

void RenderObjectChunks(const SceneStore& store, const MeshObject& o, BufferedSink& out) {
    const std::string_view name = TextView(o.Name);
    const int nv = UsableVertexCount(o);
    const int nf = UsableFaceCount(o);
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
    const MaterialRecord& r = material < LiveMaterialCount(store) ? store.Materials[material] : kNoMaterial;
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

    const int materials = LiveMaterialCount(store);
    for (int m = 0; m < materials; ++m) {
        const MaterialRecord& r = store.Materials[m];
        const std::string_view file = TextView(r.MatFile);
        WriteChunkHeader(11, static_cast<std::int32_t>(file.size()) + 16, out);
        PutString(out, file);
        PutInt(out, r.MatAlphaMap);
        PutInt(out, 1);
        PutInt(out, 1);
    }

    const int objects = LiveObjectCount(store);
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
    // Both count: a render can fail without a failed write (no memory for its threads'
    // work).
    const bool rendered = render(out);
    const bool written = out.Flush() && rendered;
    return file.Finish(written);
}

}  // namespace

bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out) {
    const bool idWritten = PutInt(out, id);
    return PutInt(out, payloadLength + 8) && idWritten;
}

namespace {

// Renders on this thread while a writer thread writes the finished blocks to `sink`. Without
// memory for the blocks it renders straight into the sink.
template <typename Render>
bool RenderOverlapped(ByteSink& sink, std::size_t blockBytes, std::size_t* handedOver, Render&& render) {
    BlockPipeline pipeline(sink, blockBytes != 0 ? blockBytes : kPipelineBlockBytes, kPipelineBlocks);
    if (!pipeline.Ready()) {
        BufferedSink out(sink);
        render(out);
        return out.Flush();
    }
    {
        BufferedSink out(pipeline, pipeline.FirstBlock());
        render(out);
        out.Flush();
    }
    const bool written = pipeline.Finish();
    if (handedOver != nullptr) *handedOver = pipeline.BytesHandedOver();
    return written;
}

}  // namespace

bool RenderIncludeFileParallel(const SceneStore& store, ByteSink& sink, int threads, std::size_t blockBytes,
                               int partEntries, std::size_t* handedOver) {
    threads = std::max(threads, 1);
    const IncludeNames names = PickIncludeNames(store);
    const std::vector<IncludePiece> pieces = IncludePieces(store, std::max(4, (partEntries + 3) / 4 * 4));
    // Two pieces in flight per thread, a block in hand and one finished for each, and the
    // reserve of the piece in line.
    OrderedBlocks blocks(sink, blockBytes != 0 ? blockBytes : kPipelineBlockBytes, 2 * threads + OrderedBlocks::kReserve,
                         2 * threads, static_cast<int>(pieces.size()));
    if (!blocks.Ready() || !blocks.StartWriter()) {
        return RenderOverlapped(sink, blockBytes, handedOver, [&](BufferedSink& out) { RenderInclude(store, out); });
    }
    const IncludeJob job{store, names, pieces, blocks};
    std::vector<std::thread> formatters = StartFormatters(job, threads - 1);
    FormatPieces(job);
    for (std::thread& t : formatters) t.join();
    const bool written = blocks.Finish();
    if (handedOver != nullptr) *handedOver = blocks.BytesHandedOver();
    return written;
}

bool RenderIncludeFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes, std::size_t* handedOver) {
    return RenderIncludeFileParallel(store, sink, DefaultFormattingThreads(), blockBytes, kIncludePartEntries, handedOver);
}

bool RenderBinaryFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes, std::size_t* handedOver) {
    return RenderOverlapped(sink, blockBytes, handedOver, [&](BufferedSink& out) { RenderBinary(store, out); });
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

bool SaveIncludeInto(SceneStore& store, ByteSink& sink) {
    if (store.ObjectCount <= 0) return true;
    SplitWrapSeams(store);
    return RenderIncludeFile(store, sink);
}

bool SaveBinaryInto(SceneStore& store, ByteSink& sink) {
    if (store.ObjectCount <= 0) return true;
    SplitWrapSeams(store);
    return RenderBinaryFile(store, sink);
}

namespace {

// One save to a file: records the path in `field`, splits the seams, then renders the file.
template <typename Render>
IoResult SaveStoreFile(SceneStore& store, char (&field)[PATH_SIZE], std::string_view path, Render&& render) {
    if (!StorePath(field, path)) return IoResult::PathTooLong();
    if (store.ObjectCount <= 0) return IoResult::Success();
    SplitWrapSeams(store);
    if (!SaveFile(std::string(TextView(field)), [&](BufferedSink& out) { return render(store, out); })) {
        return IoResult::Failure(kWriteError);
    }
    return IoResult::Success();
}

}  // namespace

IoResult WriteIncludeFile(SceneStore& store, std::string_view path) {
    return SaveStoreFile(store, store.IncludeFileName, path,
                         [](const SceneStore& s, BufferedSink& out) { return RenderIncludeFileOverlapped(s, out); });
}

IoResult WriteBinaryFile(SceneStore& store, std::string_view path) {
    return SaveStoreFile(store, store.BinaryFileName, path,
                         [](const SceneStore& s, BufferedSink& out) { return RenderBinaryFileOverlapped(s, out); });
}

}  // namespace trivert
