#include <gtest/gtest.h>

#include <string>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Run/EngineHooks.h"

namespace {

class Objects : public testing::Test {
protected:
    void SetUp() override { Startup_InstallHooks(); }
    void TearDown() override { Object_FreeAll(); }

    static CObjectResource* Add(int32_t index, const char* name, int32_t parent) {
        auto* object = new CObjectResource(index);
        object->SetName(name);
        object->parentIndex = parent;
        Object_Insert(object);
        return object;
    }

    static std::string Ids(const ObjectInstanceList& list) {
        std::string ids;
        for (const ObjectInstanceNode* n = list.head; n; n = n->next) ids += std::to_string(n->instance->id % 10);
        return ids + "/" + std::to_string(list.count);
    }
};

TEST_F(Objects, InstancesJoinTheRecursiveListsOfEveryAncestor) {
    CObjectResource* root = Add(0, "objRoot", -1);
    CObjectResource* middle = Add(1, "objMiddle", 0);
    CObjectResource* leaf = Add(2, "objLeaf", 1);
    CObjectResource* other = Add(3, "objOther", -1);
    Object_LinkParents();
    CInstance a(0, 0, 100001, 2, false), b(0, 0, 100002, 1, false), c(0, 0, 100003, 2, false);
    Object_AddInstance(leaf, &a);
    Object_AddInstance(middle, &b);
    Object_AddInstance(leaf, &c);

    EXPECT_EQ(Ids(leaf->instances), "13/2");
    EXPECT_EQ(Ids(leaf->instancesRecursive), "13/2");
    EXPECT_EQ(Ids(middle->instances), "2/1");
    EXPECT_EQ(Ids(middle->instancesRecursive), "123/3");
    EXPECT_EQ(Ids(root->instancesRecursive), "123/3");
    EXPECT_EQ(Ids(root->instances), "/0");

    Object_RemoveInstance(leaf, &a);
    Object_RemoveInstance(other, &b);  // not there: nothing changes
    EXPECT_EQ(Ids(leaf->instancesRecursive), "3/1");
    EXPECT_EQ(Ids(middle->instancesRecursive), "23/2");
    EXPECT_EQ(Ids(root->instancesRecursive), "23/2");
    Object_RemoveInstance(middle, &b);
    Object_RemoveInstance(leaf, &c);
    EXPECT_EQ(Ids(root->instancesRecursive), "/0");
}

// A name finds the lowest index that has it, as a walk of the table meets it.
TEST_F(Objects, DuplicateNamesFindTheLowestIndex) {
    Add(3, "objDup", -1);
    Add(1, "objDup", -1);
    Add(5, "objDup", -1);
    EXPECT_EQ(Object_Find("objDup"), 1);
    Object_Delete(1);
    EXPECT_EQ(Object_Find("objDup"), 3);
    Add(3, "objOther", -1);  // replaces the holder
    EXPECT_EQ(Object_Find("objDup"), 5);
    EXPECT_EQ(Object_Find("objOther"), 3);
    EXPECT_EQ(Object_Find(nullptr), -1);
}

TEST_F(Objects, LookupsByIndex) {
    Add(0, "objRoot", -1);
    Add(4, "", 0);
    Add(5, "objLoop", 6);
    Add(6, "objLoopBack", 5);  // a parent cycle from a broken data file
    Object_LinkParents();
    EXPECT_EQ(g_ObjectCount, 7);
    EXPECT_STREQ(Object_GetName(0), "objRoot");
    EXPECT_STREQ(Object_GetName(4), "<undefined>");  // no name
    EXPECT_STREQ(Object_GetName(2), "<undefined>");  // no object
    EXPECT_FALSE(Object_Exists(2));
    EXPECT_TRUE(Object_GetByIndex(4)->IsDescendantOf(0));
    EXPECT_FALSE(Object_GetByIndex(0)->IsDescendantOf(0));
    EXPECT_FALSE(Object_GetByIndex(5)->IsDescendantOf(0));  // ends although the chain never does
    EXPECT_TRUE(Object_GetByIndex(5)->IsDescendantOf(5));

    CInstance i(0, 0, 100001, 5, false);
    Object_AddInstance(Object_GetByIndex(5), &i);  // the cycle does not trap the walk either
    Object_RemoveInstance(Object_GetByIndex(5), &i);
    EXPECT_EQ(Object_GetByIndex(6)->instancesRecursive.count, 0);

    Add(0, "objNewRoot", -1);  // replaces the old object
    EXPECT_STREQ(Object_GetName(0), "objNewRoot");
}

// Walks ask one object for one event again and again; every change to the maps must show in
// the very next answer.
TEST_F(Objects, EventLookupsSeeEveryChangeToTheMaps) {
    CObjectResource* parent = Add(0, "objParent", -1);
    CObjectResource* child = Add(1, "objChild", 0);
    Object_LinkParents();
    auto* inherited = new CEvent(nullptr, 0);
    auto* own = new CEvent(nullptr, 1);

    EXPECT_FALSE(child->HasEvent(3, 0));
    parent->AddEvent(3, 0, inherited);
    EXPECT_EQ(parent->GetEvent(3, 0), inherited);
    EXPECT_FALSE(child->HasEvent(3, 0));
    child->CopyInheritedEvents();
    EXPECT_EQ(child->GetEvent(3, 0), inherited);
    EXPECT_EQ(child->GetOwnEvent(3, 0), nullptr);
    child->RemoveInheritedEvents();
    EXPECT_EQ(child->GetEvent(3, 0), nullptr);
    child->AddEvent(3, 0, own);
    EXPECT_EQ(child->GetEvent(3, 0), own);
    EXPECT_TRUE(child->HasEvent(3, 0));
    EXPECT_FALSE(child->HasEvent(3, 1));
    EXPECT_EQ(parent->GetEvent(3, 0), inherited);  // same key, another object

    // A new object at the old one's index (and maybe its old address) starts with no events.
    Add(1, "objNewChild", 0);
    EXPECT_FALSE(Object_GetByIndex(1)->HasEvent(3, 0));
}

}  // namespace
