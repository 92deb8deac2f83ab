#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"

namespace {

struct Var {
    ScriptValue v;
    Var() { ScriptValue_InitUnset(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { ScriptValue_Free(&v); }
    ScriptValue* operator&() { return &v; }
    ScriptValue* operator->() { return &v; }
};

constexpr int32_t At(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

void Put(ScriptValue* v, int32_t packed, double d) { ScriptValue_SetReal(ScriptValue_IndexForWrite(v, packed), d); }

void PutText(ScriptValue* v, int32_t packed, const char* text) {
    ScriptValue tmp;
    ScriptValue_InitUnset(&tmp);
    ScriptValue_SetString(&tmp, text);
    ScriptValue_SetIndexed(v, &tmp, packed);
    ScriptValue_Free(&tmp);
}

// The element as a number (NaN when it is not one or does not exist).
double Get(ScriptValue* v, int32_t packed) {
    ScriptValue* cell = ScriptValue_IndexForRead(v, packed);
    return cell && cell->Kind() == VALUE_REAL ? cell->real : __builtin_nan("");
}

// Records raised errors instead of ending the process.
class ArrayTest : public testing::Test {
protected:
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* message) { Messages().push_back(message); }
    void SetUp() override {
        Messages().clear();
        previous_ = Error_SetReportHandler(Record);
        ArrayBoundsError = {};
    }
    void TearDown() override {
        Error_SetReportHandler(previous_);
        g_ErrorSuppress = false;
        g_ErrorSuppressed = false;
    }
    ErrorReportHandler previous_ = nullptr;
};

void ExpectBounds(int32_t row, int32_t column, int32_t rowCount, int32_t rowLength) {
    EXPECT_TRUE(ArrayBoundsError.pending);
    EXPECT_EQ(ArrayBoundsError.row, row);
    EXPECT_EQ(ArrayBoundsError.column, column);
    EXPECT_EQ(ArrayBoundsError.rowCount, rowCount);
    EXPECT_EQ(ArrayBoundsError.rowLength, rowLength);
}

// ---- Packed indexes and growth --------------------------------------------------------------

TEST_F(ArrayTest, PackedIndexUnpacksTowardZero) {
    struct Case {
        int32_t packed, row, column;
        bool stored;
    };
    const Case cases[] = {
        {0, 0, 0, true},          {31999, 0, 31999, true},  {32000, 1, 0, true},
        {64005, 2, 5, true},      {-1, 0, -1, false},        {-31999, 0, -31999, false},
        {-32000, -1, 0, false},   {-32001, -1, -1, false},   {ARRAY_INDEX_NONE, -67108, -27648, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "packed " << c.packed);
        Var a;
        ScriptValue_IndexForWrite(&a, 0);
        ArrayBoundsError = {};
        ScriptValue one;
        ScriptValue_SetReal(&one, 1.0);
        ScriptArray_SetValue(&a, &one, c.packed);
        ScriptArray* arr = a->arr;
        if (c.stored) {
            EXPECT_FALSE(ArrayBoundsError.pending);
            ASSERT_EQ(arr->rowCount, c.row + 1);
            EXPECT_EQ(arr->rows[c.row].length, c.column + 1);
            EXPECT_EQ(arr->rows[c.row].values[c.column].real, 1.0);
        } else {
            ExpectBounds(c.row, c.column, 1, c.row == 0 ? 1 : -1);
            EXPECT_EQ(arr->rowCount, 1);
            EXPECT_EQ(arr->rows[0].length, 1);
        }
        // The write index gives no cell for the same negative indexes.
        EXPECT_EQ(ScriptValue_IndexForWrite(&a, c.packed) != nullptr, c.stored);
    }
}

TEST_F(ArrayTest, WritesGrowWithZeroFilledElements) {
    Var fresh;
    Put(&fresh, 5, 9.0);
    ASSERT_EQ(fresh->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(fresh->flags, 0u);
    ScriptArray* a = fresh->arr;
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->owner, &fresh.v);
    ASSERT_EQ(a->rowCount, 1);
    ASSERT_EQ(a->rows[0].length, 6);
    for (int i = 0; i < 5; ++i) {
        const ScriptValue& e = a->rows[0].values[i];
        EXPECT_EQ(e.kind, 0u);
        EXPECT_EQ(e.flags, 0u);
        EXPECT_EQ(e.i64, 0);
    }
    EXPECT_EQ(Get(&fresh, 5), 9.0);

    Var empty;
    ScriptValue_SetIndexed(&empty, &fresh, At(2, 3));
    a = empty->arr;
    ASSERT_EQ(a->rowCount, 3);
    EXPECT_EQ(a->rows[0].length, 0);
    EXPECT_EQ(a->rows[1].length, 0);
    EXPECT_EQ(a->rows[2].length, 4);

    // Lengths are exactly what was written, however much room is kept behind them; growth
    // never shrinks.
    Var filled;
    for (int i = 999; i >= 0; i -= 3) Put(&filled, i, i);
    for (int i = 0; i < 1000; ++i) Put(&filled, i, i);
    Put(&filled, 10, -1.0);
    ASSERT_EQ(filled->arr->rows[0].length, 1000);
    EXPECT_GE(filled->arr->rows[0].capacity, 1000);
    EXPECT_EQ(Get(&filled, 999), 999.0);
    EXPECT_EQ(Get(&filled, 10), -1.0);
    EXPECT_EQ(ScriptValue_IndexForRead(&filled, 1000), nullptr) << "no element past the length";
}

TEST_F(ArrayTest, WriteIndexReplacesNonArrayContent) {
    Var s;
    ScriptValue_SetString(&s, "gone");
    ScriptString* record = s->str;
    ++record->refCount;
    s->flags = VALUE_FLAG_WRITABLE;
    // A negative index still makes the value an (empty) array.
    EXPECT_EQ(ScriptValue_IndexForWrite(&s, -1), nullptr);
    EXPECT_EQ(record->refCount, 1);
    ScriptString_Release(record);
    ASSERT_EQ(s->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(s->flags, 0u);
    EXPECT_EQ(s->arr->rowCount, 1);  // row 0 was reached before the column was rejected

    Var noRecord;
    noRecord->kind = VALUE_ARRAY;
    noRecord->arr = nullptr;
    Put(&noRecord, 1, 2.0);
    EXPECT_EQ(noRecord->arr->owner, &noRecord.v);
    EXPECT_EQ(Get(&noRecord, 1), 2.0);
}

// ---- Copy-on-write --------------------------------------------------------------------------

using Writer = void (*)(ScriptValue* target, int32_t packed, double d);
void WriteThroughIndex(ScriptValue* target, int32_t packed, double d) { Put(target, packed, d); }
void WriteThroughStore(ScriptValue* target, int32_t packed, double d) {
    ScriptValue n;
    ScriptValue_SetReal(&n, d);
    ScriptValue_SetIndexed(target, &n, packed);
}

TEST_F(ArrayTest, CopyOnWriteKeepsHoldersApartExceptForTheOwner) {
    for (Writer write : {WriteThroughIndex, WriteThroughStore}) {
        SCOPED_TRACE(write == WriteThroughIndex ? "index for write" : "set indexed");
        Var a, b;
        Put(&a, 0, 1.0);
        Put(&a, 1, 2.0);
        ScriptValue_Assign(&b, &a);
        ScriptArray* shared = a->arr;
        ASSERT_EQ(shared->owner, &a.v);

        write(&a, 0, 10.0);  // the owner writes in place: b sees it
        EXPECT_EQ(a->arr, shared);
        EXPECT_EQ(Get(&b, 0), 10.0);

        write(&b, 1, 20.0);  // b is not the owner: it gets its own copy
        EXPECT_NE(b->arr, shared);
        EXPECT_EQ(b->arr->owner, &b.v);
        EXPECT_EQ(b->arr->refCount, 1);
        EXPECT_EQ(shared->refCount, 1);
        EXPECT_EQ(Get(&a, 1), 2.0);
        EXPECT_EQ(Get(&b, 1), 20.0);
        EXPECT_EQ(Get(&b, 0), 10.0);
    }
}

TEST_F(ArrayTest, OnlyHolderWritesInPlaceWhateverTheOwner) {
    ScriptValue elsewhere;
    ScriptValue_SetReal(&elsewhere, 0.0);
    struct Case {
        const char* name;
        ScriptValue* owner;
    };
    for (const Case& c : {Case{"no owner", nullptr}, Case{"another owner", &elsewhere}}) {
        for (Writer write : {WriteThroughIndex, WriteThroughStore}) {
            SCOPED_TRACE(c.name);
            Var a;
            Put(&a, 0, 1.0);
            ScriptArray* only = a->arr;
            only->owner = c.owner;
            write(&a, 0, 5.0);
            EXPECT_EQ(a->arr, only);
            EXPECT_EQ(Get(&a, 0), 5.0);
        }
    }
}

TEST_F(ArrayTest, CloneSharesNestedRecordsOneLevelDeep) {
    Var a, b;
    Put(&a, At(0, 0), 1.0);
    PutText(&a, At(0, 1), "s");
    Put(ScriptValue_IndexForWrite(&a, At(2, 0)), 0, 3.0);  // row 1 stays empty
    ScriptValue* nestedCell = ScriptValue_IndexForRead(&a, At(2, 0));
    ScriptArray* nested = nestedCell->arr;
    nested->owner = nullptr;  // unowned nested arrays take the old element as owner
    ScriptString* text = ScriptValue_IndexForRead(&a, 1)->str;
    ScriptValue_Copy(&b, &a);
    ScriptArray* original = a->arr;

    ScriptArray* c = ScriptArray_Clone(original, &b);
    b->arr = c;
    EXPECT_EQ(original->refCount, 1);
    EXPECT_EQ(original->owner, &a.v);
    EXPECT_EQ(c->refCount, 1);
    EXPECT_EQ(c->owner, &b.v);
    ASSERT_EQ(c->rowCount, 3);
    EXPECT_EQ(c->rows[1].length, 0);
    EXPECT_EQ(c->rows[1].values, nullptr);
    EXPECT_EQ(c->rows[0].values[1].str, text);
    EXPECT_EQ(text->refCount, 2);
    EXPECT_EQ(c->rows[2].values[0].arr, nested);
    EXPECT_EQ(nested->refCount, 2);
    EXPECT_EQ(nested->owner, nestedCell);

    EXPECT_EQ(ScriptArray_Clone(nullptr, &b), nullptr);
}

// ---- Reads ----------------------------------------------------------------------------------

TEST_F(ArrayTest, OutOfRangeReadsGiveZeroAndFillTheBoundsRecord) {
    Var a;
    Put(&a, 2, 1.0);
    Var noRecord;
    noRecord->kind = VALUE_ARRAY;
    noRecord->arr = nullptr;
    struct Case {
        ScriptValue* source;
        int32_t packed, row, column, rowCount, rowLength;
    };
    const Case cases[] = {
        {&a.v, 10, 0, 10, 1, 3},
        {&a.v, 3, 0, 3, 1, 3},
        {&a.v, -1, 0, -1, 1, 3},
        {&a.v, -32000, -1, 0, 1, -1},
        {&a.v, At(1, 0), 1, 0, 1, -1},
        {&noRecord.v, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "packed " << c.packed);
        ArrayBoundsError = {};
        Var result;
        ScriptValue_SetString(&result, "old");
        ScriptString* old = result->str;
        ++old->refCount;
        ScriptValue_GetIndexed(&result, c.source, c.packed);
        ExpectBounds(c.row, c.column, c.rowCount, c.rowLength);
        EXPECT_EQ(result->kind, uint32_t(VALUE_REAL));
        EXPECT_EQ(result->i64, 0);
        EXPECT_EQ(old->refCount, 1) << "the result's old string is released";
        ScriptString_Release(old);
        EXPECT_EQ(ScriptValue_IndexForRead(c.source, c.packed), nullptr);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ArrayTest, ReadsCopyAndSetOwners) {
    Var a, result;
    Put(ScriptValue_IndexForWrite(&a, 1), 0, 4.0);
    ScriptValue* cell = ScriptValue_IndexForRead(&a, 1);
    ScriptArray* nested = cell->arr;
    nested->owner = nullptr;
    a->arr->owner = nullptr;

    ScriptValue_GetIndexed(&result, &a, 1);
    EXPECT_FALSE(ArrayBoundsError.pending);
    EXPECT_EQ(a->arr->owner, &a.v);
    EXPECT_EQ(result->arr, nested);
    EXPECT_EQ(nested->owner, cell);
    EXPECT_EQ(nested->refCount, 2);

    // No index: the whole array, owned by the source.
    a->arr->owner = nullptr;
    ScriptValue_GetIndexed(&result, &a, ARRAY_INDEX_NONE);
    EXPECT_EQ(result->arr, a->arr);
    EXPECT_EQ(a->arr->owner, &a.v);
    EXPECT_EQ(nested->refCount, 1);

    // An index read through a variable into itself, holding the last reference.
    ScriptValue_FreeAndReset(&result);
    PutText(&a, 3, "kept");
    ScriptValue_GetIndexed(&a, &a, 3);
    EXPECT_STREQ(ScriptValue_GetText(&a), "kept");
    EXPECT_EQ(a->str->refCount, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ArrayTest, ReadingANonArrayRaisesOnlyWithAnIndex) {
    Var source, result;
    ScriptValue_SetString(&source, "plain");
    ScriptValue_GetIndexed(&result, &source, ARRAY_INDEX_NONE);
    EXPECT_TRUE(Messages().empty());
    ScriptValue_FreeAndReset(&result);
    ScriptValue_GetIndexed(&result, &source, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "trying to index a variable which is not an array");
    // After the error the whole source is copied.
    EXPECT_EQ(result->str, source->str);
    EXPECT_EQ(source->str->refCount, 2);
}

TEST_F(ArrayTest, IndexForReadRaisesOnlyForUnset) {
    Var unset, number, a;
    ScriptValue_SetReal(&number, 1.0);
    Put(&a, 0, 2.0);
    a->arr->owner = nullptr;
    EXPECT_EQ(ScriptValue_IndexForRead(&number, 0), nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ScriptValue_IndexForRead(&unset, 0), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ARRAY argument is unset");
    EXPECT_EQ(ScriptValue_IndexForRead(&a, 0), &a->arr->rows[0].values[0]);
    EXPECT_EQ(a->arr->owner, &a.v);
}

TEST_F(ArrayTest, IndexForCompiledCodeReportsBounds) {
    Var a, number, noRecord;
    Put(&a, 2, 1.0);
    ScriptValue_SetReal(&number, 3.0);
    noRecord->kind = VALUE_ARRAY;
    noRecord->arr = nullptr;
    struct Case {
        ScriptValue* value;
        int32_t packed;
        const char* message;  // null: the element's cell
        ScriptValue* result;
    };
    ScriptValue* element = &a->arr->rows[0].values[2];
    const Case cases[] = {
        {&a.v, 2, nullptr, element},
        {&number.v, 0, "trying to index variable that is not an array", &number.v},
        {&noRecord.v, 0, "trying to index variable that is not an array", &noRecord.v},
        {&a.v, -32000, "first index out of bounds request -1 maximum size is 1", nullptr},
        {&a.v, At(3, 0), "first index out of bounds request 3 maximum size is 1", nullptr},
        {&a.v, 5, "second index out of bounds request 0,5 maximum size is 1", nullptr},
        {&a.v, -1, "second index out of bounds request 0,-1 maximum size is 1", nullptr},
    };
    for (bool suppressed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "packed " << c.packed << (suppressed ? " suppressed" : ""));
            Messages().clear();
            g_ErrorSuppress = suppressed;
            g_ErrorSuppressed = false;
            EXPECT_EQ(ScriptValue_Index(c.value, c.packed), c.result);
            g_ErrorSuppress = false;
            if (!c.message) {
                EXPECT_TRUE(Messages().empty());
                EXPECT_FALSE(g_ErrorSuppressed);
            } else if (suppressed) {
                EXPECT_TRUE(Messages().empty());
                EXPECT_TRUE(g_ErrorSuppressed);
            } else {
                ASSERT_EQ(Messages().size(), 1u);
                EXPECT_EQ(Messages()[0], c.message);
            }
        }
    }
}

// ---- Stores ---------------------------------------------------------------------------------

TEST_F(ArrayTest, StoreWithoutIndexReplacesTheWholeTarget) {
    Var target, source;
    ScriptValue_SetString(&target, "old");
    Put(&source, 0, 1.0);
    source->arr->owner = nullptr;
    ScriptValue_SetIndexed(&target, &source, ARRAY_INDEX_NONE);
    EXPECT_EQ(target->arr, source->arr);
    EXPECT_EQ(source->arr->owner, &source.v);
    EXPECT_EQ(source->arr->refCount, 2);

    // A number over a string: the string is released, the number taken whole.
    Var text, number;
    ScriptValue_SetString(&text, "old");
    ScriptString* old = text->str;
    ++old->refCount;
    ScriptValue_SetReal(&number, 2.5);
    ScriptValue_SetIndexed(&text, &number, ARRAY_INDEX_NONE);
    EXPECT_EQ(text->Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(text->real, 2.5);
    EXPECT_EQ(old->refCount, 1);
    ScriptString_Release(old);
}

TEST_F(ArrayTest, StoreReleasesTheOldCellOnce) {
    Var a, nested;
    Put(&nested, 0, 1.0);
    ScriptValue_SetIndexed(&a, &nested, 0);  // nested's array now also held by a[0]
    ScriptArray* inner = nested->arr;
    EXPECT_EQ(inner->refCount, 2);
    PutText(&a, 0, "replaces it");
    EXPECT_EQ(inner->refCount, 1);
    EXPECT_EQ(inner->owner, &nested.v);

    // A negative index stores nothing and keeps no reference.
    Var text;
    ScriptValue_SetString(&text, "t");
    ScriptArray_SetValue(&a, &text, -5);
    ExpectBounds(0, -5, 1, 1);
    EXPECT_EQ(text->str->refCount, 1);
}

TEST_F(ArrayTest, StoreOfAValueThatLivesInTheTargetArray) {
    // Each case would read a freed cell if the old content were released (or the block moved)
    // before the new value was copied.
    using Store = void (*)(ScriptValue*, const ScriptValue*, int32_t);
    for (Store store : {ScriptValue_SetIndexed, ScriptArray_SetValue}) {
        SCOPED_TRACE(store == ScriptValue_SetIndexed ? "set indexed" : "array set value");
        // a[0] = a[0][1]: the old cell holds the only reference to the array holding the value.
        Var a;
        PutText(ScriptValue_IndexForWrite(&a, 0), 1, "deep");
        store(&a, ScriptValue_IndexForRead(ScriptValue_IndexForRead(&a, 0), 1), 0);
        ScriptValue* cell = ScriptValue_IndexForRead(&a, 0);
        ASSERT_EQ(cell->Kind(), uint32_t(VALUE_STRING));
        EXPECT_STREQ(ScriptValue_GetText(cell), "deep");
        EXPECT_EQ(cell->str->refCount, 1);

        // a[10] = a[0]: growing the row moves the block the value lives in.
        Var b;
        PutText(&b, 0, "moved");
        store(&b, ScriptValue_IndexForRead(&b, 0), 10);
        EXPECT_STREQ(ScriptValue_GetText(ScriptValue_IndexForRead(&b, 10)), "moved");
        EXPECT_EQ(ScriptValue_IndexForRead(&b, 0)->str->refCount, 2);

        // c[0] = c[0]: the old content is the new value.
        Var c;
        Put(ScriptValue_IndexForWrite(&c, 0), 0, 1.0);
        ScriptArray* inner = ScriptValue_IndexForRead(&c, 0)->arr;
        store(&c, ScriptValue_IndexForRead(&c, 0), 0);
        EXPECT_EQ(ScriptValue_IndexForRead(&c, 0)->arr, inner);
        EXPECT_EQ(inner->refCount, 1);
        EXPECT_EQ(inner->owner, ScriptValue_IndexForRead(&c, 0));
    }
}

TEST_F(ArrayTest, OwnersFollowCellsWhenARowMoves) {
    Var a, other;
    Put(&other, 0, 1.0);
    other->arr->owner = nullptr;
    ScriptValue_SetIndexed(&a, &other, 0);  // a[0] holds it; make a[0] the owner
    ScriptArray* inner = other->arr;
    inner->owner = ScriptValue_IndexForRead(&a, 0);

    // Far past any spare room: the row's block is reallocated (under the sanitizer it always
    // moves).
    Put(&a, 5000, 0.0);
    ScriptValue* after = &a->arr->rows[0].values[0];
    EXPECT_EQ(inner->owner, after);

    // The owner still writes in place after the move, so the other holder sees the write.
    Put(after, 0, 42.0);
    EXPECT_EQ(after->arr, inner);
    EXPECT_EQ(Get(&other, 0), 42.0);

    // Moving the row table moves no cells.
    Put(&a, At(40, 0), 0.0);
    EXPECT_EQ(&a->arr->rows[0].values[0], after);
    EXPECT_EQ(inner->owner, after);
}

// ---- Release --------------------------------------------------------------------------------

TEST_F(ArrayTest, ReleasingOneHolderKeepsTheArray) {
    struct Case {
        bool releaseOwner;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.releaseOwner ? "owner released" : "other holder released");
        Var a, b;
        Put(&a, 0, 1.0);
        ScriptValue_Copy(&b, &a);
        ScriptArray* shared = a->arr;
        ScriptValue_Free(c.releaseOwner ? &a.v : &b.v);
        (c.releaseOwner ? a : b)->kind = VALUE_UNDEFINED;
        EXPECT_EQ(shared->refCount, 1);
        EXPECT_EQ(shared->owner, c.releaseOwner ? nullptr : &a.v);
        EXPECT_EQ(Get(c.releaseOwner ? &b.v : &a.v, 0), 1.0);
    }
}

TEST_F(ArrayTest, LastReleaseFreesNestedContentAtAnyDepth) {
    // Watches keep one reference to records deep inside, so their counts show that the
    // destroyed arrays released them exactly once; the sanitizer checks the rest is freed.
    Var outer, watchString, watchArray;
    ScriptValue* cell = &outer.v;
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) {
        PutText(cell, 1, "level");
        cell = ScriptValue_IndexForWrite(cell, 0);
    }
    Put(cell, 0, 1.0);
    ScriptValue* deep = ScriptValue_IndexForRead(ScriptValue_IndexForRead(&outer, 0), 1);
    ScriptValue_Copy(&watchString, deep);
    ScriptValue* middle = &outer.v;
    for (int i = 0; i < depth / 2; ++i) middle = ScriptValue_IndexForRead(middle, 0);
    ScriptValue_Assign(&watchArray, middle);
    ScriptArray* kept = watchArray->arr;
    ASSERT_EQ(kept->owner, middle);

    ScriptValue_Free(&outer);
    EXPECT_EQ(watchString->str->refCount, 1);
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(kept->owner, nullptr);  // its owner cell was released
    // What the kept array holds is intact.
    EXPECT_STREQ(ScriptValue_GetText(ScriptValue_IndexForRead(&watchArray, 1)), "level");
}

// ---- Arguments ------------------------------------------------------------------------------

TEST_F(ArrayTest, ArgumentCopiesArePrivate) {
    Var number, text, arr;
    ScriptValue_SetReal(&number, 2.5);
    ScriptValue_SetString(&text, "arg");
    Put(&arr, 0, 1.0);
    arr->arr->owner = nullptr;
    ScriptValue* sources[] = {&number.v, &text.v, &arr.v};
    ScriptValue cells[3];
    ScriptValue* table[3] = {};
    ArgumentList list{};
    ArgumentList_CopyInit(&list, 3, sources, cells, table);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.values, table);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table[i], &cells[i]);
    EXPECT_EQ(cells[0].real, 2.5);
    EXPECT_EQ(text->str->refCount, 2);
    EXPECT_EQ(arr->arr->refCount, 2);
    EXPECT_EQ(arr->arr->owner, &arr.v);  // the incoming value owns the unowned array
    for (ScriptValue& c : cells) ScriptValue_Free(&c);

    for (int32_t count : {0, -2}) {
        ScriptValue untouched[1];
        untouched[0].kind = VALUE_NULL;
        ScriptValue* none[1] = {nullptr};
        ArgumentList_CopyInit(&list, count, sources, untouched, none);
        EXPECT_EQ(list.count, count);
        EXPECT_EQ(list.values, none);
        EXPECT_EQ(none[0], nullptr);
        EXPECT_EQ(untouched[0].kind, uint32_t(VALUE_NULL));
    }
}

}  // namespace
