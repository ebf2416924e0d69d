// Reading the configuration: the ini file, then the process arguments, once at start-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "eval/cache.h"
#include "search/engine.h"

constexpr const char* INI_FILE_NAME = "brenvik.ini";

// Table sizes in megabytes. The upper bound keeps the byte count within 32 bits; the lower one
// keeps the tables from having no entries, since they are indexed modulo their size.
constexpr int DEFAULT_HASH_MB = 32;
constexpr int DEFAULT_ECACHE_MB = 4;
constexpr int MIN_TABLE_MB = 1;
constexpr int MAX_TABLE_MB = 4095;

constexpr long long BYTES_PER_MB = 1048576;
// A table entry's bytes: the transposition table's from the engine (table_entry_bytes).
constexpr int ECACHE_ENTRY_BYTES = sizeof(EvalCacheEntry);

// Megabytes brought into [MIN_TABLE_MB, MAX_TABLE_MB].
int clamp_table_mb(long long megabytes);
// Entry counts for a size in megabytes, after clamping.
std::uint32_t hash_entries_from_mb(long long megabytes);
std::uint32_t ecache_entries_from_mb(long long megabytes);

// Reads the ini file into `settings`, printing one report line per setting read to `report`,
// or the default report when the file cannot be opened. Answers 1 when the file was found.
int load_settings(const char* file_name, std::FILE* report);

// Applies the "hash <megabytes>" and "ownbook <word>" pairs among argv[1..argc-1].
void scan_arguments(int argc, const char* const* argv);

// use_book follows ownbook: on exactly when it reads "on".
void derive_use_book();
