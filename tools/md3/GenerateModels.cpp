// Writes the game's models in the MD3 layout: car, turret, power-up pad,
// projectile and a prop. Deterministic; sizes are in game units.
#include "tools/md3/Md3Writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using TOOLS::SMd3Mesh;
using TOOLS::SMd3Vertex;

namespace
{
// Each model is built in memory from boxes, cylinders and spheres, then encoded and saved. The
// shapes only append to the mesh they are given, so a model is the sum of its calls, and indices
// are offset by the vertices already there. Triangles are stored clockwise as seen from outside.
// main saves the models in a fixed order and stops at the first failure; files written before it
// stay.
constexpr float PI = 3.14159265358979f;

// Appends a quad a-b-c-d (counter-clockwise seen from outside in game axes).
void Quad(SMd3Mesh& m, SMd3Vertex a, SMd3Vertex b, SMd3Vertex c, SMd3Vertex d)
{
    // Taken before the insert, so the six indices point at this quad's own four vertices. With 24
    // vertices present they become 24, 26, 25, 24, 27, 26.
    const int base = static_cast<int>(m.vertices.size());
    a.s = 0; a.t = 0; b.s = 1; b.t = 0; c.s = 1; c.t = 1; d.s = 0; d.t = 1;
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    // The reader reverses each triangle, so write them clockwise.
    for (int i : {0, 2, 1, 0, 3, 2})
        m.triangles.push_back(base + i);
}

// Needs x0 < x1, y0 < y1 and z0 < z1: swapping one pair would turn the faces inside out. Six quads
// without shared corners add 24 vertices and 12 triangles.
void Box(SMd3Mesh& m, float x0, float y0, float z0, float x1, float y1, float z1)
{
    auto v = [](float x, float y, float z) { return SMd3Vertex{x, y, z, 0, 0}; };
    Quad(m, v(x0, y0, z1), v(x1, y0, z1), v(x1, y1, z1), v(x0, y1, z1)); // +z
    Quad(m, v(x1, y0, z0), v(x0, y0, z0), v(x0, y1, z0), v(x1, y1, z0)); // -z
    Quad(m, v(x1, y0, z1), v(x1, y0, z0), v(x1, y1, z0), v(x1, y1, z1)); // +x
    Quad(m, v(x0, y0, z0), v(x0, y0, z1), v(x0, y1, z1), v(x0, y1, z0)); // -x
    Quad(m, v(x0, y1, z1), v(x1, y1, z1), v(x1, y1, z0), v(x0, y1, z0)); // top
    Quad(m, v(x0, y0, z0), v(x1, y0, z0), v(x1, y0, z1), v(x0, y0, z1)); // bottom
}

// Builds separate wedges, each a side quad and a top triangle; the bottom stays open. A topRadius
// of 0 makes a cone, whose cap triangles shrink to nothing.
void Cylinder(SMd3Mesh& m, float r, float y0, float y1, int sides, float topRadius)
{
    for (int i = 0; i < sides; ++i)
    {
        const float a0 = 2 * PI * i / sides, a1 = 2 * PI * (i + 1) / sides;
        SMd3Vertex b0{r * std::cos(a0), y0, r * std::sin(a0), 0, 0};
        SMd3Vertex b1{r * std::cos(a1), y0, r * std::sin(a1), 0, 0};
        SMd3Vertex t0{topRadius * std::cos(a0), y1, topRadius * std::sin(a0), 0, 0};
        SMd3Vertex t1{topRadius * std::cos(a1), y1, topRadius * std::sin(a1), 0, 0};
        Quad(m, b1, b0, t0, t1);
        // Cap.
        const int base = static_cast<int>(m.vertices.size());
        m.vertices.push_back({0, y1, 0, 0.5f, 0.5f});
        m.vertices.push_back(t0);
        m.vertices.push_back(t1);
        // These go in directly, without Quad's reordering: centre, t0, t1 already runs clockwise
        // seen from above.
        for (int k : {0, 1, 2})
            m.triangles.push_back(base + k);
    }
}

void Sphere(SMd3Mesh& m, float r, int rings, int sides)
{
    // Ring 0 is the top pole and the last ring the bottom one; quads touching a pole narrow to
    // triangles there.
    auto point = [&](int ring, int side) {
        const float phi = PI * ring / rings, theta = 2 * PI * side / sides;
        return SMd3Vertex{r * std::sin(phi) * std::cos(theta), r * std::cos(phi), r * std::sin(phi) * std::sin(theta),
                          float(side) / sides, float(ring) / rings};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side)
            Quad(m, point(ring + 1, side + 1), point(ring + 1, side), point(ring, side), point(ring, side + 1));
}

bool Save(const std::string& dir, const std::string& name, const SMd3Mesh& mesh)
{
    const auto bytes = TOOLS::EncodeMd3(mesh);
    // If the file cannot be opened, the stream stays failed, the write does nothing and the result
    // is false.
    std::ofstream out(dir + "/" + name + ".md3", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    SMd3Mesh car{"car", {}, {}, {}};
    Box(car, -1.0f, 0.2f, -2.0f, 1.0f, 0.8f, 2.0f);   // body, nose towards -z
    Box(car, -0.8f, 0.8f, -0.4f, 0.8f, 1.3f, 1.4f);   // cabin
    Box(car, -0.25f, 0.9f, -2.6f, 0.25f, 1.1f, -1.6f); // nozzle
    // The wheel boxes reach from 0.95 to 1.25 on either side, so they stand out past the body's
    // side at 1.0.
    for (float x : {-1.1f, 1.1f})
        for (float z : {-1.3f, 1.3f})
            Box(car, x - 0.15f, 0.0f, z - 0.4f, x + 0.15f, 0.6f, z + 0.4f); // wheels

    SMd3Mesh turret{"turret", {}, {}, {}};
    Cylinder(turret, 2.0f, 0.0f, 2.5f, 16, 1.6f);
    Box(turret, -0.3f, 2.0f, -4.0f, 0.3f, 2.6f, 0.0f); // barrel

    SMd3Mesh pad{"powerup", {}, {}, {}};
    Cylinder(pad, 2.5f, 0.0f, 0.3f, 20, 2.5f);

    SMd3Mesh shot{"projectile", {}, {}, {}};
    Sphere(shot, 0.5f, 6, 8);

    SMd3Mesh tree{"prop", {}, {}, {}};
    Cylinder(tree, 0.4f, 0.0f, 2.0f, 8, 0.4f);
    Cylinder(tree, 2.0f, 2.0f, 7.0f, 12, 0.0f);

    bool ok = Save(dir, "car", car) && Save(dir, "turret", turret) && Save(dir, "powerup", pad) &&
              Save(dir, "projectile", shot) && Save(dir, "prop", tree);
    if (!ok)
    {
        std::fprintf(stderr, "cannot write the models to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
