// trackprobe --jobs N: the run's records sampled by N processes of this
// program at once, each taking a chunk of them (chunks.hpp).
#pragma once

#include <string>
#include <vector>

#include "chunks.hpp"
#include "trackprobe.hpp"

namespace trackprobe {

// Makes the folder of a run's chunk files, beside the table where there is
// room for its lines; it is removed at the exit, or by remove_parts().
std::string make_parts_folder(const Settings& s);
void remove_parts();

// Gives each chunk its place in the table's partial file, after what the
// table holds now (flushed), and returns that file's path; "" when the
// table is written in place, and the chunks write part files of their own.
std::string place_chunks(const Settings& s, std::vector<Chunk>& chunks);

// The processors this process may run on.
int processors_available();

// Samples the chunks in parallel processes of this program, started as
// "PROGRAM --chunk INDEX FIRST-LINE RECORDS FOLDER [TABLE OFFSET BYTES]",
// and joins their outputs into this run's standard output, log (on
// `log_unit`) and table.  A table written under a partial file is written
// by the chunks themselves, each at the place its lines take in it.
// Returns the exit status of the first chunk that failed, in input order,
// after joining the chunks up to it (later chunks are stopped); 0 and the
// tally over all records when every chunk ended normally.
int run_chunks(const Settings& s, std::vector<Chunk> chunks, int log_unit, Tally& tally);

// The arguments of one chunk's run, as run_chunks() passes them; false
// when they are not whole numbers.
struct ChunkArguments {
  int index = 0;
  Chunk chunk;
  std::string dir;
  std::string table;      // the table's partial file, when the chunk writes into it
  long long bytes = -1;   // the bytes of table lines it writes there
};
bool parse_chunk_arguments(int argc, char** argv, ChunkArguments& a);

}  // namespace trackprobe
