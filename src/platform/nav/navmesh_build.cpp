// SPDX-License-Identifier: MIT
#include "platform/nav/navmesh_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/shape_mesh.h"

namespace rl::nav_detail {

namespace {

// Turns a scene's static colliders into triangles and those triangles into a tiled Detour
// navigation mesh. gatherGeometry reads the world, passes over what ignored rejects and fills a
// Geometry with world-space vertices and their bounds. buildNavMesh then checks the settings, lays
// a grid of tiles over those bounds and has buildTile run the Recast steps for one tile at a time.
// The Geometry is all that passes between the two stages, and gathering must have succeeded before
// a build, because the grid is derived from the bounds.
bool ignored(const SceneObject& o, const NavMeshSettings& s) {
  // The walk goes up through the parents, so an agent or an ignored tag on a root object takes the
  // colliders of everything below it out of the mesh too.
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (p->getComponent<NavAgent>()) return true;
    for (const auto& t : s.ignoreTags)
      if (p->tag() == t) return true;
  }
  return false;
}

void addTriangles(Geometry& g, const glm::mat4& m, const std::vector<Vec3>& verts,
                  const std::vector<int>& idx) {
  // Indices in idx count from zero within one collider, so they are shifted by the vertices
  // already gathered: with 8 vertices in g, triangle 0, 1, 2 is stored as 8, 9, 10. This must be
  // read before the loop below appends more.
  const int base = static_cast<int>(g.verts.size() / 3);
  for (const Vec3& v : verts) {
    const Vec3 w = Vec3(m * glm::vec4(v, 1));
    g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
  }
  // An incomplete triple at the end is dropped, and so is a triangle with an index outside this
  // collider's vertices, since buildTile uses the stored indices without checking them.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    const int n = static_cast<int>(verts.size());
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    g.tris.insert(g.tris.end(), {base + a, base + b, base + c});
  }
}

// Recast judges slope by the direction of a triangle's normal, so a face wound downwards would not
// count as floor. For (0,0,0), (1,0,0), (0,0,1) the cross product is (0,-1,0), so the last two
// indices are swapped. Up means local y here, as the world matrix is applied later.
void faceUp(const std::vector<Vec3>& verts, std::vector<int>& idx) {
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vec3 a = verts[static_cast<size_t>(idx[i])], b = verts[static_cast<size_t>(idx[i + 1])],
               c = verts[static_cast<size_t>(idx[i + 2])];
    if (glm::cross(b - a, c - a).y < 0) std::swap(idx[i + 1], idx[i + 2]);
  }
}

void boxTriangles(Vec3 center, Vec3 size, std::vector<Vec3>& verts, std::vector<int>& idx) {
  Shape box;
  box.primitive = "box";
  box.size = size;
  box.offset = center;
  shapeTriangles(box, verts, idx);
}

// rcContext's log goes nowhere; the build reports its own errors.
struct QuietContext : rcContext {
  QuietContext() : rcContext(false) {}
};

// The free function is a template argument, so the deleter holds no state, and each early return
// in buildTile releases the Recast objects made so far.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// One tile's Detour data, or null when the tile has nothing walkable.
unsigned char* buildTile(const Geometry& g, const rcConfig& base, int tx, int tz, const MeshSettings& s,
                         int* size) {
  QuietContext ctx;
  // Each tile works on its own copy, because the bounds differ from tile to tile while the rest of
  // the configuration is shared.
  rcConfig cfg = base;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  cfg.bmin[0] = g.bmin.x + static_cast<float>(tx) * tileWorld;
  cfg.bmin[1] = g.bmin.y;
  cfg.bmin[2] = g.bmin.z + static_cast<float>(tz) * tileWorld;
  cfg.bmax[0] = cfg.bmin[0] + tileWorld;
  cfg.bmax[1] = g.bmax.y;
  cfg.bmax[2] = cfg.bmin[2] + tileWorld;
  // The bounds grow by the same border that buildNavMesh adds to cfg.width. With 0.5 cells, 64
  // cells a tile and a radius of 0.5, the border is 1 + 3 = 4 cells, so a 32-wide tile covers 36.
  // Erosion and regions thus see the neighbours' ground, and adjoining tiles can meet at their
  // shared edge.
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  // The triangles that touch the tile and its border.
  std::vector<int> tris;
  for (size_t i = 0; i < g.tris.size(); i += 3) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.verts[static_cast<size_t>(g.tris[i + static_cast<size_t>(k)]) * 3];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    // The test compares bounding boxes in x and z only, so a slanting triangle that just misses
    // the tile may be kept; rasterizing clips it. A triangle that spans several tiles is kept in
    // each.
    if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), {g.tris[i], g.tris[i + 1], g.tris[i + 2]});
  }
  if (tris.empty()) return nullptr;
  const int nt = static_cast<int>(tris.size() / 3);
  const int nv = static_cast<int>(g.verts.size() / 3);

  Heightfield hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return nullptr;
  // Zero is Recast's null area. Triangles steeper than the slope limit keep it, yet are still
  // rasterized, so they block the way instead of vanishing.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
    return nullptr;
  // This filter makes low obstacles such as kerbs walkable, while the next two take walkability
  // away. Running it first means that what it adds is still tested for ledges and headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  Compact chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return nullptr;
  // The compact field replaces the heightfield from here on, so its memory is given back before
  // the later steps allocate theirs.
  hf.reset();
  // Erosion pulls the walkable area back from walls by the agent's radius, so that an agent's
  // centre can follow the mesh edge. It changes the areas and so comes before the distance field,
  // which the regions are then grown from.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
  if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
  Contours cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return nullptr;
  if (cset->nconts == 0) return nullptr;
  PolyMesh pm(rcAllocPolyMesh());
  if (!pm || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm)) return nullptr;
  Detail dm(rcAllocPolyMeshDetail());
  if (!dm || !rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm))
    return nullptr;
  // Vertex indices are 16 bits wide and 0xffff marks an unused one, so a tile with that many
  // vertices cannot be stored.
  if (pm->npolys == 0 || pm->nverts >= 0xffff) return nullptr;
  // Detour's standard query filter passes only polygons that share a flag with it, so a polygon
  // left at 0 would be in the mesh but on no path.
  for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = pm->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = pm->verts;
  p.vertCount = pm->nverts;
  p.polys = pm->polys;
  p.polyAreas = pm->areas;
  p.polyFlags = pm->flags;
  p.polyCount = pm->npolys;
  p.nvp = pm->nvp;
  p.detailMeshes = dm->meshes;
  p.detailVerts = dm->verts;
  p.detailVertsCount = dm->nverts;
  p.detailTris = dm->tris;
  p.detailTriCount = dm->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.maxClimb;
  p.tileX = tx;
  // Detour calls the second grid axis y, though it runs along world z.
  p.tileY = tz;
  p.tileLayer = 0;
  // These bounds come from the poly mesh because rcBuildContours has already taken the border off
  // them; those in cfg still include it.
  rcVcopy(p.bmin, pm->bmin);
  rcVcopy(p.bmax, pm->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  // On success the buffer belongs to the caller, which must hand it to a mesh or release it with
  // dtFree.
  if (!dtCreateNavMeshData(&p, &data, size)) return nullptr;
  return data;
}

}  // namespace

MeshSettings meshSettingsOf(const NavMeshSettings& s) {
  MeshSettings m;
  m.cellSize = s.cellSize;
  m.cellHeight = s.cellHeight;
  m.agentHeight = s.agentHeight;
  m.agentRadius = s.agentRadius;
  m.maxClimb = s.maxClimb;
  m.maxSlope = s.maxSlope;
  m.tileCells = s.tileCells;
  return m;
}

bool gatherGeometry(World& w, const NavMeshSettings& s, Geometry& g, std::string* error) {
  g = Geometry{};
  std::vector<Vec3> verts;
  std::vector<int> idx;
  for (Collider* c : w.findComponents<Collider>()) {
    // Triggers do not block anything, and a collider attached to a body can move away, so neither
    // belongs in a mesh built once from fixed ground.
    if (!c->live() || c->isTrigger || c->attachedBody() || ignored(c->object(), s)) continue;
    // The buffers are reused, and some cases below add nothing. Without clearing, the previous
    // collider's triangles would be added again under this object's matrix.
    verts.clear();
    idx.clear();
    const SceneObject& o = c->object();
    switch (c->kind()) {
      case Collider::Kind::Box:
        boxTriangles(c->center, static_cast<BoxCollider*>(c)->size, verts, idx);
        break;
      case Collider::Kind::Sphere: {
        const float d = 2 * static_cast<SphereCollider*>(c)->radius;
        boxTriangles(c->center, Vec3(d), verts, idx);
        break;
      }
      case Collider::Kind::Capsule: {
        const auto* cap = static_cast<CapsuleCollider*>(c);
        Vec3 e(2 * cap->radius);
        // A capsule becomes its enclosing box. Radius 0.5, height 2 and direction 1 give 1 x 2 x
        // 1; a height below the diameter is raised to it, as for a sphere.
        e[std::clamp(cap->direction, 0, 2)] = std::max(cap->height, 2 * cap->radius);
        boxTriangles(c->center, e, verts, idx);
        break;
      }
      case Collider::Kind::Mesh: {
        const auto* m = static_cast<MeshCollider*>(c);
        if (!m->vertices.empty()) {
          verts = m->vertices;
          idx = m->indices;
        } else if (const Shape* sh = o.getComponent<Shape>()) {
          shapeTriangles(*sh, verts, idx);
          // A plane is one surface, stood on from above whichever way its triangles wind.
          if (sh->primitive == "plane") faceUp(verts, idx);
        }
        break;
      }
      case Collider::Kind::Terrain:
        if (const Shape* sh = o.getComponent<Shape>(); sh && sh->primitive == "terrain")
          shapeTriangles(*sh, verts, idx);
        break;
    }
    addTriangles(g, o.worldMatrix(), verts, idx);
    // Checking after each collider keeps memory bounded: the limit can be overshot by one
    // collider's triangles at most.
    if (g.triangleCount() > NavModule::kMaxTriangles) {
      *error = "more than " + std::to_string(NavModule::kMaxTriangles) + " triangles of walkable geometry";
      return false;
    }
  }
  if (g.tris.empty()) {
    *error = "no static colliders or terrain to walk on";
    return false;
  }
  g.bmin = Vec3(1e30f);
  g.bmax = Vec3(-1e30f);
  for (size_t i = 0; i < g.verts.size(); i += 3) {
    const Vec3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
    // A NaN that reached the bounds would slip past the cell limit in buildNavMesh, because
    // comparisons with NaN are false.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      *error = "a collider has a position that is not a finite number";
      return false;
    }
    g.bmin = glm::min(g.bmin, v);
    g.bmax = glm::max(g.bmax, v);
  }
  // A flat floor at height 0 would otherwise have bounds of no height; with agentHeight 2 they
  // reach from 0 to 2.
  g.bmax.y += s.agentHeight;
  return true;
}

dtNavMesh* buildNavMesh(const Geometry& g, const MeshSettings& s, std::string* error,
                        const std::atomic<bool>* cancel) {
  // Returns true when the value is out of range. NaN fails both comparisons and is refused as
  // well. The chain below stops at the first bad setting, so the error names that one.
  auto bad = [&](const char* what, float v, float lo, float hi) {
    if (v >= lo && v <= hi) return false;
    *error = std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
             std::to_string(hi);
    return true;
  };
  if (bad("cellSize", s.cellSize, 0.05f, 5) || bad("cellHeight", s.cellHeight, 0.05f, 5) ||
      bad("agentHeight", s.agentHeight, 0.1f, 20) || bad("agentRadius", s.agentRadius, 0, 10) ||
      bad("maxClimb", s.maxClimb, 0, 20) || bad("maxSlope", s.maxSlope, 0, 89) ||
      bad("tileCells", static_cast<float>(s.tileCells), 16, 256))
    return nullptr;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Rounding errs on the strict side: height and radius go up, climb goes down. With cellHeight
  // 0.2, a climb of 0.9 is 4.5 cells and becomes 4, or 0.8.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileCells;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + 2 * cfg.borderSize;
  cfg.height = cfg.width;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  // The counts stay double until the limit has been checked, since converting a value too large
  // for int is undefined.
  const double cellsX = std::ceil((g.bmax.x - g.bmin.x) / cfg.cs),
               cellsZ = std::ceil((g.bmax.z - g.bmin.z) / cfg.cs);
  if (cellsX > NavModule::kMaxCellsPerSide || cellsZ > NavModule::kMaxCellsPerSide) {
    *error = std::to_string(static_cast<long>(cellsX)) + " x " + std::to_string(static_cast<long>(cellsZ)) +
             " cells, more than " + std::to_string(NavModule::kMaxCellsPerSide) + " along a side";
    return nullptr;
  }
  // Rounds up to whole tiles: 130 cells at 64 a tile give 193 / 64, so 3. Geometry without width
  // gives 0 and is raised to one tile.
  const int tilesX = std::max(1, static_cast<int>((cellsX + cfg.tileSize - 1) / cfg.tileSize));
  const int tilesZ = std::max(1, static_cast<int>((cellsZ + cfg.tileSize - 1) / cfg.tileSize));
  if (tilesX * tilesZ > NavModule::kMaxTiles) {
    *error = std::to_string(tilesX * tilesZ) + " tiles, more than " + std::to_string(NavModule::kMaxTiles);
    return nullptr;
  }
  int tileBits = 0;
  while ((1 << tileBits) < tilesX * tilesZ) ++tileBits;
  // A 32-bit Detour reference holds tile, polygon and salt, and init insists on at least 10 salt
  // bits, which leaves 22. For 100 tiles, 7 bits go to tiles and 15 to polygons, so a tile can
  // hold 32768.
  const int polyBits = std::min(22 - tileBits, 16);

  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  params.orig[0] = g.bmin.x;
  params.orig[1] = g.bmin.y;
  params.orig[2] = g.bmin.z;
  params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  params.tileHeight = params.tileWidth;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    *error = "the navigation mesh could not be set up";
    return nullptr;
  }
  int tiles = 0;
  for (int tz = 0; tz < tilesZ; ++tz)
    for (int tx = 0; tx < tilesX; ++tx) {
      // Relaxed order is enough because the flag guards no other data. The tiles built so far are
      // freed, so a partial mesh is not returned.
      if (cancel && cancel->load(std::memory_order_relaxed)) {
        dtFreeNavMesh(mesh);
        *error = "cancelled";
        return nullptr;
      }
      int size = 0;
      unsigned char* data = buildTile(g, cfg, tx, tz, s, &size);
      if (!data) continue;
      // With DT_TILE_FREE_DATA the mesh owns the buffer only once addTile succeeds; after a
      // failure it is still ours to free.
      if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        continue;
      }
      ++tiles;
    }
  if (tiles == 0) {
    dtFreeNavMesh(mesh);
    *error = "nothing in the scene is walkable";
    return nullptr;
  }
  return mesh;
}

}  // namespace rl::nav_detail
