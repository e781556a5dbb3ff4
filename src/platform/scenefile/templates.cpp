// Templates: each read once, checked once, and the errors of every template a file names.
#include "platform/scenefile/loader.h"

#include <algorithm>

namespace rl {

using namespace scenefile;

bool SceneFileBuilder::Impl::templateExists(const std::string& name) const {
  std::error_code ec;
  return isSafeResourceName(name) && std::filesystem::is_regular_file(full(templateFile(name)), ec);
}

bool SceneFileBuilder::Impl::resourceExists(const std::string& rel) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(full(rel), ec);
}

TemplateInfo& SceneFileBuilder::Impl::structure(const std::string& name) {
  auto [it, fresh] = templates.try_emplace(name);
  TemplateInfo& info = it->second;
  if (!fresh) return info;
  info.found = templateExists(name);
  if (!info.found) return info;
  info.loading = true;
  chain.push_back(name);
  FileCtx ctx{templateFile(name), 0, info.tree, {}, {}};
  std::string why;
  if (auto j = parseFile(full(ctx.file), &why))
    parseObject(ctx, *j, "", -1);
  else
    ctx.err("", why);
  info.usable = !info.tree.nodes.empty();
  info.pending = std::move(ctx.found);
  info.deps = std::move(ctx.deps);
  chain.pop_back();
  info.loading = false;
  return info;
}

// Structure, then references, then every template it names.
void SceneFileBuilder::Impl::validate(const std::string& name) {
  TemplateInfo& info = structure(name);
  if (info.refsChecked) return;
  info.refsChecked = true;
  if (!info.found) return;
  FileCtx ctx{templateFile(name), 0, info.tree, std::move(info.pending), {}};
  checkRefs(ctx);
  info.errors = ctx.errors();
  for (auto& d : ctx.deps)
    if (std::find(info.deps.begin(), info.deps.end(), d) == info.deps.end()) info.deps.push_back(d);
  const auto deps = info.deps;  // validate() may add to the map, never to this entry
  for (auto& d : deps) validate(d);
}

void SceneFileBuilder::Impl::collectErrors(const std::vector<std::string>& deps, std::set<std::string>& seen,
                                           std::vector<std::string>& out) {
  for (auto& d : deps) {
    if (!seen.insert(d).second) continue;
    validate(d);
    TemplateInfo& info = templates[d];
    out.insert(out.end(), info.errors.begin(), info.errors.end());
    collectErrors(info.deps, seen, out);
  }
}

std::vector<std::string> SceneFileBuilder::Impl::templateErrors(const std::string& name) {
  std::vector<std::string> out;
  if (!isSafeResourceName(name)) return {inQuotes(name) + ": bad template name: " + kBadName};
  if (!templateExists(name)) return {"no template " + inQuotes(name) + " (" + templateFile(name) + ")"};
  std::set<std::string> seen;
  collectErrors({name}, seen, out);
  return out;
}

}  // namespace rl
