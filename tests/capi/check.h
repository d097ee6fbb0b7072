/* What the C API's tests share: checks that count and say where they
 * failed, a temporary folder with the log in it, and text helpers.  The
 * tests are C99 and compiled as C. */
#ifndef VANTA_TESTS_CAPI_CHECK_H
#define VANTA_TESTS_CAPI_CHECK_H

#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int checks_passed, checks_failed;

/* Counts the check; a failed one is reported with its place and the
 * printf-style explanation that follows the condition. */
#define CHECK(condition, ...)                                      \
  do {                                                             \
    if (condition) {                                               \
      ++checks_passed;                                             \
    } else {                                                       \
      ++checks_failed;                                             \
      fprintf(stderr, "%s:%d: check failed: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                                \
      fputc('\n', stderr);                                         \
    }                                                              \
  } while (0)

/* The closing line; the exit status of the test program. */
static inline int check_summary(void) {
  printf("%d passed, %d failed\n", checks_passed, checks_failed);
  return checks_failed ? 1 : 0;
}

/* A new temporary folder whose path goes into `dir`; the library's log is
 * the file "log" in it. */
static inline void make_workdir(char* dir, size_t size) {
  const char* tmp = getenv("TMPDIR");
  snprintf(dir, size, "%s/vanta-capi.XXXXXX", tmp && *tmp ? tmp : "/tmp");
  if (!mkdtemp(dir)) {
    perror("mkdtemp");
    exit(2);
  }
  char log[600];
  snprintf(log, sizeof log, "%s/log", dir);
  setenv("LOGFILE", log, 1);
}

/* Points the logical name `name` at the file `file` of folder `dir`. */
static inline void set_logical_name(const char* name, const char* dir, const char* file) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", dir, file);
  setenv(name, path, 1);
}

/* The whole of a file as a NUL-terminated text (to be freed), or NULL. */
static inline char* read_text(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* text = malloc((size_t)n + 1);
  size_t got = fread(text, 1, (size_t)n, f);
  text[got] = '\0';
  fclose(f);
  return text;
}

/* True when `field` of `width` characters holds `text` blank-padded. */
static inline int holds(const char* field, size_t width, const char* text) {
  size_t n = strlen(text);
  if (n > width || memcmp(field, text, n) != 0) return 0;
  for (size_t i = n; i < width; ++i)
    if (field[i] != ' ') return 0;
  return 1;
}

/* `text` blank-padded into `field` of `width` characters. */
static inline void put_field(char* field, size_t width, const char* text) {
  size_t n = strlen(text);
  if (n > width) n = width;
  memcpy(field, text, n);
  memset(field + n, ' ', width - n);
}

/* Removes the folder and what the test left in it. */
static inline void remove_workdir(const char* dir) {
  char command[600 + 16];
  snprintf(command, sizeof command, "rm -rf '%s'", dir);
  if (system(command) != 0) fprintf(stderr, "could not remove %s\n", dir);
}

#endif
