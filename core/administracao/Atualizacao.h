#pragma once

// The update check's routines, shared by the main window's one-shot check and the updates
// window: the descriptor (line 1 the newest version, line 2 the package address) is fetched only
// over verified HTTPS from config.ini's [PARAMETROS] EnderecoAtualizacao into "config_temp.dat"
// of the data root; the separate program "Updater" beside the executable receives the package
// address, which must be an https one, and does the rest. Zavo runs nothing it downloaded.

#include <QString>
#include <QStringList>

// Fetches an "https://" address into a file: an existing file is deleted first; the body goes
// to a temporary name renamed only when complete. False (and no file) for any other address,
// a failed or non-2xx exchange, or a blank body. Peer verified, bounded time-out; the CA file
// [PARAMETROS] ArquivoCAAtualizacao is trusted besides the system store. Never raises.
[[nodiscard]] bool BaixarArquivo(const QString& AEndereco, const QString& AArquivo);

// "%d.%d.%d" of an executable's version; "5.0.0" for a file without one (any but this program).
[[nodiscard]] QString ObterVersaoArquivo(const QString& AArquivo);
// This program's compiled version "%d.%d.%d.%d"; "6.0.1.0" when unreadable.
[[nodiscard]] QString ObterVersaoAtual();
// Whether version A is newer than B, part by part as decimal numbers (not a number: 0); a
// version with more parts than an equal prefix is newer. Never raises.
[[nodiscard]] bool VersaoMaisNova(const QString& A, const QString& B);

// [PARAMETROS] EnderecoAtualizacao of config.ini, trimmed; empty: no update check.
[[nodiscard]] QString EnderecoAtualizacao();
// <data root>/config_temp.dat
[[nodiscard]] QString ArquivoVersaoAtualizacao();
// The descriptor's lines, each trimmed of blanks and control characters; the text encoding from
// a Unicode signature, else UTF-8. Empty when the file cannot be read.
[[nodiscard]] QStringList LerLinhasDescritor(const QString& AArquivo);

// The executable's folder with its separator; tests repoint it (empty restores it).
[[nodiscard]] QString PastaPrograma();
void DefinirPastaPrograma(const QString& APasta);
// PastaPrograma() + "Updater".
[[nodiscard]] QString CaminhoAtualizador();
// Starts the updater detached with the package address as its one argument and the program's
// folder as working folder. Raises PlatformError "o endereço do pacote não usa HTTPS" (and
// starts nothing) for any other address, and "não foi possível iniciar o atualizador <path>"
// when the system could not start it (the caller keeps the program open).
void IniciarAtualizador(const QString& AEnderecoPacote);
