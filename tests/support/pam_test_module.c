/* A PAM module for the tests. With a log= argument it appends to that file, at each call of
 * the auth stack, the time of the call (CLOCK_MONOTONIC, in milliseconds): put last in the
 * stack, one line per password checked. Otherwise it behaves as the word in the file named
 * by its mode= argument says, read at each call:
 *   auth:    crash      the process crashes
 *            hang       20 s before it lets the stack go on
 *            slow       5 s before it lets the stack go on
 *            questions  an info message, then a visible question "One-time code: " whose
 *                       answer must be 4711, then the stack goes on
 *   account: expired    the account has expired
 *            newtok     the password must be changed
 * Anything else (or no file): it stays out of the way.
 * With a return=N argument it returns N, whatever the stack (for comparing a reading of a
 * stack with what libpam does). Built also without its account function
 * (pam_tessarin_auth_only.so), as many authentication-only modules are. */
#include <security/pam_ext.h>
#include <security/pam_modules.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void Mode(int argc, const char** argv, char* word, size_t size) {
  word[0] = '\0';
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "mode=", 5) != 0) continue;
    FILE* f = fopen(argv[i] + 5, "r");
    if (f == NULL) return;
    if (fscanf(f, "%31s", word) != 1) word[0] = '\0';
    fclose(f);
  }
  (void)size;
}

static int Logged(int argc, const char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "log=", 4) != 0) continue;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* f = fopen(argv[i] + 4, "a");
    if (f == NULL) return 1;
    fprintf(f, "%lld\n", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
    fclose(f);
    return 1;
  }
  return 0;
}

/* The code a return=N argument names; -1000 when there is none. */
static int FixedReturn(int argc, const char** argv) {
  for (int i = 0; i < argc; ++i)
    if (strncmp(argv[i], "return=", 7) == 0) return atoi(argv[i] + 7);
  return -1000;
}

PAM_EXTERN int pam_sm_authenticate(pam_handle_t* pamh, int flags, int argc, const char** argv) {
  (void)flags;
  if (FixedReturn(argc, argv) != -1000) return FixedReturn(argc, argv);
  if (Logged(argc, argv)) return PAM_IGNORE;
  char word[32];
  Mode(argc, argv, word, sizeof word);
  if (strcmp(word, "crash") == 0) raise(SIGSEGV);
  if (strcmp(word, "hang") == 0) sleep(20);
  if (strcmp(word, "slow") == 0) sleep(5);
  if (strcmp(word, "questions") == 0) {
    char* code = NULL;
    pam_info(pamh, "Place your finger on the reader");
    if (pam_prompt(pamh, PAM_PROMPT_ECHO_ON, &code, "One-time code: ") != PAM_SUCCESS || code == NULL) return PAM_AUTH_ERR;
    const int right = strcmp(code, "4711") == 0;
    memset(code, 0, strlen(code));
    return right ? PAM_IGNORE : PAM_AUTH_ERR;
  }
  return PAM_IGNORE;
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t* pamh, int flags, int argc, const char** argv) {
  (void)pamh, (void)flags, (void)argc, (void)argv;
  return PAM_IGNORE;
}

#ifndef TESSARIN_AUTH_ONLY
PAM_EXTERN int pam_sm_acct_mgmt(pam_handle_t* pamh, int flags, int argc, const char** argv) {
  (void)flags;
  if (FixedReturn(argc, argv) != -1000) return FixedReturn(argc, argv);
  char word[32];
  Mode(argc, argv, word, sizeof word);
  if (strcmp(word, "expired") == 0) {
    pam_error(pamh, "Your account has expired; please contact your system administrator.");
    return PAM_ACCT_EXPIRED;
  }
  if (strcmp(word, "newtok") == 0) return PAM_NEW_AUTHTOK_REQD;
  return PAM_IGNORE;
}
#endif
