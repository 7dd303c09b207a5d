// Wavefront OBJ files in the store as a 3D Studio file of the same scene gives them: axes
// turned to Z up, texture coordinates as they are, polygons triangulated, one object per
// group and material, materials from the .mtl file, what cannot be held noted.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "load/LoadScene.h"
#include "scene/SceneStore.h"

namespace trivert {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The .mtl files the tests' OBJ text names, by name.
SideFileReader Files(std::map<std::string, std::string> files) {
    return [files = std::move(files)](std::string_view name, Bytes& bytes) {
        const auto it = files.find(std::string(name));
        if (it == files.end()) return false;
        bytes = Text(it->second);
        return true;
    };
}

struct Loaded {
    std::unique_ptr<SceneStore> store = std::make_unique<SceneStore>();
    IoResult result = IoResult::Success();
};

Loaded LoadObj(const std::string& obj, std::map<std::string, std::string> files = {}) {
    Loaded loaded;
    loaded.result = LoadObjFromMemory(*loaded.store, Text(obj), Files(std::move(files)), "model");
    return loaded;
}

void ExpectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(ObjImport, TurnsYUpToZUpAndKeepsTextureCoordinates) {
    const Loaded l = LoadObj("v 1 2 3\nv 4 5 6\nv 7 8 10\nvt 0.25 0.1\nvt 0.5 0.2\nvt 0.75 0.3\nf 1/1 2/2 3/3\n");
    ASSERT_TRUE(l.result.Ok());
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    ASSERT_EQ(o.NumVertex, 3);
    ExpectVec(o.Vertex[0], 1, -3, 2);  // (x, y, z) of a Y-up file is (x, -z, y) with Z up
    ExpectVec(o.Vertex[2], 7, -10, 8);
    EXPECT_FLOAT_EQ(o.UV[0].u, 0.25f);
    EXPECT_FLOAT_EQ(o.UV[0].v, 0.1f);  // OBJ's v runs up, as 3D Studio's does
    EXPECT_EQ(o.HasTexVerts, 1);
    EXPECT_EQ(l.store->Rows[0].UVMap, 1);
    EXPECT_STREQ(o.Name, "model");  // no group name: the file's name stands in
}

TEST(ObjImport, WithoutTextureCoordinatesGetsPlanarOnes) {
    const Loaded l = LoadObj("v -1 0 0\nv 0 0 0\nv 3 1 0\nf 1 2 3\n");
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    EXPECT_EQ(o.HasTexVerts, 0);
    EXPECT_EQ(l.store->Rows[0].UVMap, 0);
    EXPECT_FLOAT_EQ(o.UV[0].u, 0.0f);
    EXPECT_FLOAT_EQ(o.UV[1].u, 0.25f);
    EXPECT_FLOAT_EQ(o.UV[2].u, 1.0f);
}

// A mesh whose first faces have no texture coordinates and later ones do: the vertices met
// before the first textured one get (0, 0), each vertex keeps its own pair.
TEST(ObjImport, VerticesBeforeTheFirstTexturedOneGetZeroTextureCoordinates) {
    const Loaded l = LoadObj(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0.5 0.25\nvt 0.75 1\n"
        "f 1 2 3\nf 2/1 4/2 3/1\n");
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    ASSERT_EQ(o.NumVertex, 6);  // 2 and 3 again, with texture coordinates this time
    EXPECT_EQ(o.HasTexVerts, 1);
    const float expected[6][2] = {{0, 0}, {0, 0}, {0, 0}, {0.5f, 0.25f}, {0.75f, 1}, {0.5f, 0.25f}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(o.UV[k].u, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(o.UV[k].v, expected[k][1]) << k;
    }
    ExpectVec(o.Vertex[4], 1, 0, 1);  // the file's 4th position, turned to Z up
}

// Area of a face of object 0, signed by its turn about -Y (the OBJ file's +Z, towards the
// viewer, after the turn).
double FaceArea(const MeshObject& o, int f) {
    const Vec3 a = o.Vertex[o.Faces[f].a], b = o.Vertex[o.Faces[f].b], c = o.Vertex[o.Faces[f].c];
    const double ux = b.x - a.x, uz = b.z - a.z, vx = c.x - a.x, vz = c.z - a.z;
    return (ux * vz - uz * vx) / 2.0;  // -(u x v).y
}

TEST(ObjImport, SplitsAQuadAlongItsShorterDiagonal) {
    // A kite: the diagonal 1-3 (length 2) is shorter than 0-2 (length 4).
    const Loaded l = LoadObj("v 0 0 0\nv 2 -1 0\nv 4 0 0\nv 2 1 0\nf 1 2 3 4\n");
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    ASSERT_EQ(o.NumFaces, 2);
    // The file's corners 1, 2, 4 and 2, 3, 4; vertices are numbered in the order of first use.
    const Vec3 corners[2][3] = {{{0, 0, 0}, {2, 0, -1}, {2, 0, 1}}, {{2, 0, -1}, {4, 0, 0}, {2, 0, 1}}};
    for (int f = 0; f < 2; ++f) {
        ExpectVec(o.Vertex[o.Faces[f].a], corners[f][0].x, corners[f][0].y, corners[f][0].z);
        ExpectVec(o.Vertex[o.Faces[f].b], corners[f][1].x, corners[f][1].y, corners[f][1].z);
        ExpectVec(o.Vertex[o.Faces[f].c], corners[f][2].x, corners[f][2].y, corners[f][2].z);
    }
}

TEST(ObjImport, TriangulatesAConcavePolygonWithoutOverlap) {
    // A square with a notch: a fan from the first corner would cover 14, not 10.
    const Loaded l = LoadObj("v 0 0 0\nv 4 0 0\nv 4 4 0\nv 2 1 0\nv 0 4 0\nf 1 2 3 4 5\n");
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    ASSERT_EQ(o.NumFaces, 3);
    double area = 0.0;
    for (int f = 0; f < 3; ++f) {
        EXPECT_GT(FaceArea(o, f), 0.0) << "face " << f << " is turned over";
        area += FaceArea(o, f);
    }
    EXPECT_DOUBLE_EQ(area, 10.0);
    for (int v = 0; v < o.NumVertex; ++v) ExpectVec(o.Normals[v], 0, -1, 0);
}

const char* const MTL =
    "newmtl wood\nKa 0.2 0.1 0.05\nKd 0.8 0.5 0.25\nKs 0.9 0.9 0.9\nNs 250\nd 0.75\nillum 2\n"
    "map_Kd textures/wood.png\nmap_d wood_alpha.png\n\n"
    "newmtl 2 - Default\nKd 0.5 0.5 0.5\nillum 1\n";

TEST(ObjImport, MakesOneObjectPerGroupAndMaterial) {
    const Loaded l = LoadObj(
        "mtllib scene.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
        "o hull\nusemtl wood\nf 1 2 3\nusemtl 2 - Default\nf 2 4 3\nusemtl wood\nf 1 3 4\n"
        "g sail\nf 1 2 4\n",
        {{"scene.mtl", MTL}});
    ASSERT_TRUE(l.result.Ok());
    ASSERT_EQ(l.store->ObjectCount, 3);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"hull", "wood"}, {"hull", "2___Default"}, {"sail", "wood"}};  // usemtl holds across groups
    const std::vector<int> faces = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextView(l.store->Objects[i].Name), expected[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(TextView(l.store->Objects[i].MaterialName), expected[static_cast<std::size_t>(i)].second) << i;
        EXPECT_EQ(l.store->Objects[i].NumFaces, faces[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(l.store->Objects[0].NumVertex, 4);  // the vertices its faces use, each once
    EXPECT_EQ(l.store->TotalFaces, 4);
}

TEST(ObjImport, ReadsTheMaterialFile) {
    const Loaded l =
        LoadObj("mtllib scene.mtl\nusemtl wood\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {{"scene.mtl", MTL}});
    ASSERT_EQ(l.store->MaterialCount, 2);
    const MaterialRecord& wood = l.store->Materials[0];
    EXPECT_STREQ(wood.MatName, "wood");
    EXPECT_STREQ(wood.MatFile, "wood.png");  // the file name without its folders
    EXPECT_FLOAT_EQ(wood.MatAmbient[0], 0.2f);
    EXPECT_FLOAT_EQ(wood.MatDiffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(wood.MatSpecular[2], 0.9f);
    EXPECT_FLOAT_EQ(wood.MatShininess, 0.25f);  // Ns 250 of 1000
    EXPECT_FLOAT_EQ(wood.MatTransparency, 0.25f);
    EXPECT_EQ(wood.MatShading, 3);
    EXPECT_EQ(wood.MatAlphaMap, 1);
    EXPECT_STREQ(l.store->Materials[1].MatName, "2___Default");
    EXPECT_EQ(l.store->Materials[1].MatShading, 2);
    EXPECT_STREQ(l.store->Objects[0].MaterialName, "wood");
}

TEST(ObjImport, AMissingMaterialFileLeavesTheObjectsWithoutMaterial) {
    const Loaded l = LoadObj("mtllib missing.mtl\nusemtl wood\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_TRUE(l.result.Ok());
    EXPECT_EQ(l.store->MaterialCount, 0);
    ASSERT_EQ(l.store->ObjectCount, 1);
    EXPECT_STREQ(l.store->Objects[0].MaterialName, "NULL");
    EXPECT_NE(l.result.Detail().find("missing.mtl"), std::string::npos) << l.result.Detail();
    // A material file without materials: the read goes on without them.
    const Loaded empty =
        LoadObj("mtllib empty.mtl\nusemtl wood\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {{"empty.mtl", "# none\n"}});
    ASSERT_TRUE(empty.result.Ok()) << empty.result.Detail();
    EXPECT_EQ(empty.store->MaterialCount, 0);
    EXPECT_STREQ(empty.store->Objects[0].MaterialName, "NULL");
}

TEST(ObjImport, LeavesOutPointsLinesAndFacesWithoutVertices) {
    const Loaded l = LoadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2\nl 1 2 3\nf 1 2 3\nf 1 2 9\n");
    ASSERT_TRUE(l.result.Ok());
    ASSERT_EQ(l.store->ObjectCount, 1);
    EXPECT_EQ(l.store->Objects[0].NumFaces, 1);
    EXPECT_EQ(l.result.Detail(), "left out 2 points; 2 line segments; 1 face whose corners name no vertex");
}

TEST(ObjImport, SanitisesNamesAsThe3dsLoaderDoes) {
    const Loaded l = LoadObj(
        "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "o wing-left.001\nusemtl Red Brick Wall Long\nf 1 2 3\n"
        "o 3engine\nf 1 2 3\n"
        "o a_name_of_twenty_five_ch\nf 1 2 3\n"
        "o Fl\xC3\xBCgel\nf 1 2 3\n",
        {{"m.mtl", "newmtl Red Brick Wall Long\nKd 1 0 0\n"}});
    ASSERT_EQ(l.store->ObjectCount, 4);
    EXPECT_STREQ(l.store->Objects[0].Name, "wing_left_001");
    EXPECT_STREQ(l.store->Objects[1].Name, "Nengine");
    EXPECT_STREQ(l.store->Objects[2].Name, "a_name_of_twenty_fi");    // 19 characters
    EXPECT_STREQ(l.store->Objects[3].Name, "Fl__gel");                // each byte outside 0..z
    EXPECT_STREQ(l.store->Materials[0].MatName, "Red_Brick_Wall_L");  // 16 characters
    EXPECT_STREQ(l.store->Objects[0].MaterialName, l.store->Materials[0].MatName);
}

TEST(ObjImport, RefusesWhatIsNotObjText) {
    for (const std::string& text : {std::string(""), std::string("# only a comment\n"), std::string("hello world\n"),
                                    std::string("v 0 0 0\0binary", 15)}) {
        Loaded l;
        l.result = LoadObjFromMemory(*l.store, Text(text), Files({}));
        EXPECT_EQ(l.result.Status(), IoStatus::Failed) << text;
        EXPECT_STREQ(l.result.Message(), "Can't read this File");
        EXPECT_FALSE(l.result.Detail().empty());
        EXPECT_EQ(l.store->ObjectCount, 0);
    }
}

}  // namespace
}  // namespace trivert
