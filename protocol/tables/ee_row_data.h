#pragma once
// Base of every table row. Polymorphic so that a table can check, when handed a row through
// the base, that the row is of its own class.

namespace protocol {

struct EERowData {
    EERowData() = default;
    EERowData(const EERowData&) = default;
    EERowData(EERowData&&) = default;
    EERowData& operator=(const EERowData&) = default;
    EERowData& operator=(EERowData&&) = default;
    virtual ~EERowData() = default;
};

}  // namespace protocol
