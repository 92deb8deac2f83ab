// The game-code facade's data-structure access (engine/Files/Code/Facade/GameDataStructures.h).
#include "engine/Files/Code/Facade/GameDataStructures.h"

#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"

namespace tsl {

int32_t DsIndexSlow_(const Value& v) { return ScriptValue_AsInt32(v.Raw()); }

GridCell::operator Value() const {
    Value r;
    F_DsGridGet_Direct(r.Raw(), m_grid, m_x, m_y);
    return r;
}

const GridCell& GridCell::operator=(const Value& v) const {
    F_DsGridSet_Direct(m_grid, m_x, m_y, v.Raw());
    return *this;
}

ListElement::operator Value() const {
    Value r;
    DsList_FindValueChecked(r.Raw(), m_list, m_position);
    return r;
}

const ListElement& ListElement::operator=(const Value& v) const {
    DsList_SetChecked(m_list, m_position, v.Raw());
    return *this;
}

MapElement::operator Value() const {
    Value r;
    DsMap_FindValueChecked(r.Raw(), m_map, m_key.Raw());
    return r;
}

const MapElement& MapElement::operator=(const Value& v) const {
    DsMap_SetChecked(m_map, m_key.Raw(), v.Raw());
    return *this;
}

bool MapAdd(const Value& map, const Value& key, const Value& value) {
    return F_DsMapAdd_Direct(DsIndex_(map), key.Raw(), value.Raw());
}

}  // namespace tsl
