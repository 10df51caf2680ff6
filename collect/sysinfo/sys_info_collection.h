// A set of sets: the tree of collectors for a mask of categories, kept by name, and the machine's
// configuration that a new issue collects.
#pragma once

#include <map>
#include <memory>

#include "collect/sysinfo/sys_info.h"
#include "cross/util/text/string_set.h"

class QxSysInfoCollection : public QxSysInfo {
 public:
  // Children sorted by name, the case ignored: every walk goes in this order.
  using Children = std::map<QxStr, std::unique_ptr<QxSysInfo>, iTCHAR_less>;

  // With mask 0 the collection starts empty; otherwise it holds a collector for each category of
  // the mask, the single sets each in a collection of its own named "<set> LIST".
  QxSysInfoCollection(QxStr name, DWORD mask);

  // A child that fails is recorded and the others go on; the collection answers true.
  bool Collect() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;
  // Saves under the collection's own name, whatever `name` says, with each child under its name.
  bool Save(const QxStr& name, QxKVListMap& sections) override;
  // Gives nothing: values come from the children through GetNext.
  bool GetFirst(QxSysValue& value) override;
  bool GetNext(QxSysValue& value) override;
  void SetWinNT(bool win_nt) override;
  QxSysInfoCollection* AsCollection() override { return this; }

  // The set that Load makes for a saved name.
  virtual std::unique_ptr<QxSysInfo> CreateChild(const QxStr& name);
  // False only for null. A child whose name is there already is dropped, and the first stays.
  bool AddChild(std::unique_ptr<QxSysInfo> child);
  // Rebuilds the child "Running Apps" from the process names; false when there is none.
  bool RefreshRunningApps(const QxStrSet& names, bool force);

  // The next plain set of this type id, or of any with kSysInfoAll, searching collections within.
  // After the last one the search answers null once and starts again.
  QxSysInfo* FindFirst(DWORD type_id);
  virtual QxSysInfo* FindNext(DWORD type_id);
  void RewindAll();

  const Children& GetChildren() const { return children_; }

 protected:
  void RewindChildren() { child_cursor_ = children_.begin(); }
  void ClearChildren();
  Children::iterator& ChildCursor() { return child_cursor_; }

 private:
  Children children_;
  Children::iterator child_cursor_ = children_.end();
};

// The collection named "MachineConfiguration".
class QxMachineConfig : public QxSysInfoCollection {
 public:
  explicit QxMachineConfig(DWORD mask = kSysInfoAll)
      : QxSysInfoCollection("MachineConfiguration", mask) {}
};
