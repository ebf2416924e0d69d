// The thinking line as the console and the xboard protocol write it.
#pragma once

// "depth score centiseconds nodes" and the main line of pv row 0 as far as it can be played
// (thinking_move_text, one blank between fields); blank_at_end: one more before the line end,
// as the console has always written it.
void write_thinking_fields(int shown_score, bool blank_at_end);

// The console's thinking line (the root score as the engine's side sees it while pondering;
// nothing without a main line): the thinking line writer from start-up on, and again once a
// protocol loop has ended.
void write_console_thinking_line(int score);
