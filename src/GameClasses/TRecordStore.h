#pragma once

namespace KV
{

// Where the rules send the personal records when a won stage changed them. The game model of
// the running game writes them to "records.kvs"; the level tools and headless runs have none,
// so the rules never write a file themselves.
class TRecordStore
{
public:
    virtual ~TRecordStore() = default;

    // Writes the current records; false when they could not be written.
    virtual bool SaveRecords() = 0;
};

} // namespace KV
