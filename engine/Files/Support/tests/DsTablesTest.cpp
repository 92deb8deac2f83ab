#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace {

using dstest::DsTest;
using dstest::Show;
using dstest::Val;

class DsTablesTest : public DsTest {};

TEST_F(DsTablesTest, TheLowestFreeIndexIsReusedAndTablesGrowBySixteen) {
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(DsList_Create(), 2);
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, 1));
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(g_DsTables[DS_KIND_LIST].count, 3);
    EXPECT_EQ(DsStack_Create(), 0);  // every kind counts on its own
    EXPECT_EQ(g_DsTables[DS_KIND_LIST].capacity, 16);
    for (int i = 3; i < 17; ++i) DsList_Create();
    EXPECT_EQ(g_DsTables[DS_KIND_LIST].capacity, 32);
    for (int i = 17; i < 33; ++i) DsList_Create();
    EXPECT_EQ(g_DsTables[DS_KIND_LIST].capacity, 48);
    EXPECT_EQ(DsTable_LiveCount(DS_KIND_LIST), 33);
    // Freed in any order, slots are taken again lowest first.
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, 20));
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, 7));
    EXPECT_EQ(DsList_Create(), 7);
    EXPECT_EQ(DsList_Create(), 20);
    EXPECT_EQ(DsList_Create(), 33);
}

TEST_F(DsTablesTest, ExistsAndDestroyCheckIndexAndKind) {
    const int32_t list = DsList_Create();
    const int32_t grid = DsGrid_Create(2, 2);
    DsQueue_Create();
    DsPriority_Create();
    DsMap_Create();
    EXPECT_TRUE(DS_Exists(list, DS_KIND_LIST));
    EXPECT_TRUE(DS_Exists(grid, DS_KIND_GRID));
    for (int32_t kind : {DS_KIND_MAP, DS_KIND_QUEUE, DS_KIND_PRIORITY}) EXPECT_TRUE(DS_Exists(0, kind)) << kind;
    EXPECT_FALSE(DS_Exists(0, DS_KIND_STACK));
    EXPECT_FALSE(DS_Exists(0, 7));
    EXPECT_FALSE(DS_Exists(0, 0));
    EXPECT_FALSE(DS_Exists(-1, DS_KIND_LIST));
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, list));
    EXPECT_FALSE(DS_Exists(list, DS_KIND_LIST));
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, list));  // destroyed already: ignored
    EXPECT_FALSE(DsTable_Destroy(DS_KIND_LIST, 1));     // never handed out
    EXPECT_FALSE(DsTable_Destroy(DS_KIND_LIST, -1));
    EXPECT_EQ(DsList_Get(list), nullptr);
    EXPECT_EQ(DsGrid_Get(-1), nullptr);
    EXPECT_EQ(DsGrid_Get(1), nullptr);
    EXPECT_EQ(DsGrid_Get(grid)->Width(), 2);
}

TEST_F(DsTablesTest, ClearingDestroysWhatMarkedValuesName) {
    const int32_t outer = DsMap_Create();
    const int32_t inner = DsList_Create();
    const int32_t nested = DsMap_Create();
    const int32_t kept = DsList_Create();
    {
        DsMutexGuard lock;
        CDS_Map* map = DsMap_Get(outer);
        Val k1("s:list"), k2("s:map"), k3("s:plain"), v1("n:0"), v2("n:0"), v3("n:0");
        v1.v.real = inner;
        v1.v.kind |= DS_MARK_LIST;
        v2.v.real = nested;
        v2.v.kind |= DS_MARK_MAP;
        v3.v.real = kept;  // unmarked: not owned
        map->Add(&k1, &v1);
        map->Add(&k2, &v2);
        map->Add(&k3, &v3);
        // Deleting an entry leaves what it names.
        map->Delete(&k2);
        EXPECT_TRUE(DsMap_Exists(nested));
        map->Clear();
    }
    EXPECT_EQ(DsList_Get(inner), nullptr);
    EXPECT_NE(DsList_Get(kept), nullptr);
    EXPECT_TRUE(DsMap_Exists(nested));

    // A list's mark names whatever map holds the index now.
    DsTable_Destroy(DS_KIND_MAP, nested);
    const int32_t reused = DsMap_Create();
    EXPECT_EQ(reused, nested);
    DsList_AddMap(kept, reused);
    EXPECT_EQ(DsList_Get(kept)->GetItem(0)->kind, VALUE_REAL | DS_MARK_MAP);
    DsTable_Destroy(DS_KIND_LIST, kept);
    EXPECT_FALSE(DsMap_Exists(reused));
}

TEST_F(DsTablesTest, AStructureThatMarksItselfIsDestroyedOnce) {
    const int32_t list = DsList_Create();
    Val self("n:0");
    self.v.real = list;
    self.v.kind |= DS_MARK_LIST;
    DsList_Get(list)->Add(&self);
    const int32_t map = DsMap_Create();
    {
        DsMutexGuard lock;
        Val key("s:me"), value("n:0");
        value.v.real = map;
        value.v.kind |= DS_MARK_MAP;
        DsMap_Get(map)->Add(&key, &value);
    }
    DsList_Get(list)->Clear();
    EXPECT_NE(DsList_Get(list), nullptr);
    EXPECT_TRUE(DsTable_Destroy(DS_KIND_LIST, list));
    DsMap_Destroy(map);
    EXPECT_FALSE(DsMap_Exists(map));
}

TEST_F(DsTablesTest, ShutdownDestroysEveryKindAndStartsOver) {
    const int32_t map = DsMap_Create();
    const int32_t list = DsList_Create();
    DsList_Create();
    {
        DsMutexGuard lock;
        Val key("s:l"), value("n:0");
        value.v.real = list;
        value.v.kind |= DS_MARK_LIST;
        DsMap_Get(map)->Add(&key, &value);
    }
    DsStack_Create();
    DsQueue_Create();
    DsGrid_Create(3, 3);
    DsPriority_Create();
    DS_DestroyAll();
    for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
        EXPECT_EQ(DsTable_LiveCount(static_cast<DsKind>(kind)), 0) << kind;
        EXPECT_EQ(g_DsTables[kind].count, 0) << kind;
    }
    EXPECT_EQ(DsList_Create(), 0);
}

TEST_F(DsTablesTest, EngineEntriesForMapsAndLists) {
    const DsMapPair pairs[] = {{"k", 1, nullptr}, {"k", 2, nullptr}, {"t", 0, "text"}};
    const int32_t map = DsMap_CreateWithPairs(3, pairs);
    EXPECT_TRUE(DsMap_AddRealChecked(map, "n", 5));
    EXPECT_FALSE(DsMap_AddRealChecked(map, "n", 6));
    EXPECT_FALSE(DsMap_AddRealChecked(map, nullptr, 6));
    EXPECT_FALSE(DsMap_AddRealChecked(map + 1, "x", 6));
    EXPECT_FALSE(DsMap_AddRealChecked(-1, "x", 6));
    EXPECT_TRUE(DsMap_AddString(map, "s", "v"));
    EXPECT_TRUE(DsMap_AddReal(map, "r", 2.5));
    {
        DsMutexGuard lock;
        const CDS_Map* m = DsMap_Get(map);
        EXPECT_EQ(Show(&m->FindText("k")->value), "n:1");
        EXPECT_EQ(Show(&m->FindText("t")->value), "s:text");
        EXPECT_EQ(Show(&m->FindText("s")->value), "s:v");
        EXPECT_EQ(m->Size(), 5);
    }
    DsMap_Destroy(map + 5);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    DsMap_Destroy(map);
    EXPECT_FALSE(Reported(kDsNoSuchStructure));

    const int32_t list = DsList_Create();
    DsList_AddInt64(list, 1LL << 40);
    EXPECT_EQ(Show(DsList_Get(list)->GetItem(0)), "l:1099511627776");
    DsList_Clear(list);
    EXPECT_TRUE(DsList_Get(list)->Empty());
    EXPECT_EQ(DsList_GetChecked(list + 1), nullptr);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    DsList_AddInt64(list + 1, 1);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
}

TEST_F(DsTablesTest, ValuesInStructuresAreCollectorRoots) {
    ZQObjectBase a, b, c;
    auto objectValue = [](ZQObjectBase* o) {
        ScriptValue v{};
        v.obj = o;
        v.kind = VALUE_OBJECT;
        return v;
    };
    const ScriptValue va = objectValue(&a), vb = objectValue(&b), vc = objectValue(&c);
    DsList_Get(DsList_Create())->Add(&va);
    DsGrid_Get(DsGrid_Create(1, 1))->Fill(&vb);
    {
        DsMutexGuard lock;
        Val key("s:k");
        DsMap_Get(DsMap_Create())->Add(&key, &vc);
    }
    GCRootList roots{};
    DsTables_CollectRoots(&roots, nullptr);
    std::vector<ZQObjectBase*> found(roots.objects, roots.objects + roots.count);
    EXPECT_EQ(found, (std::vector<ZQObjectBase*>{&c, &a, &b}));  // maps, lists, ..., grids
    MemoryManager_Free(roots.objects);
    MemoryManager_Free(roots.arrays);
}

}  // namespace
