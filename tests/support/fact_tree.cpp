#include "tests/support/fact_tree.h"

namespace {

class FixedFacts : public QxSysInfo {
 public:
  explicit FixedFacts(const FactSet& set) : QxSysInfo(set.name, set.type_id), values_(set.values) {}

  void PublishValues() override {
    SetAllValues(values_);
    QxSysInfo::PublishValues();
  }

 private:
  QxKVList values_;
};

}  // namespace

std::unique_ptr<QxSysInfoCollection> MakeFactTree(std::initializer_list<FactSet> sets) {
  auto tree = std::make_unique<QxSysInfoCollection>("MachineConfiguration", 0);
  for (const FactSet& set : sets) tree->AddChild(std::make_unique<FixedFacts>(set));
  tree->Collect();
  return tree;
}
