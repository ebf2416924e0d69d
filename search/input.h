// Whether a line waits on standard input, without reading or blocking.
#pragma once

int input_available();
