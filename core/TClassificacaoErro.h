#pragma once

// Sorts a failure into the rows of the friendly-text tables of the message services: first by
// its class family, then by words of its message. Also gives the message and the class name
// that the logs write. A database failure is sorted by what DbError read in the engine's error:
// a refusal of the database's own rules, a record in use by another terminal, a lost connection,
// or anything else.

#include <exception>

#include <QString>

enum class TFamiliaErro {
    feInterno,
    // The connection to the database was lost.
    feBancoDados,
    // A trigger or procedure of the schema refused, with its sentence.
    feRecusaBanco,
    // A row another terminal holds (past the lock timeout) or changed meanwhile.
    feRegistroEmUso,
    // Any other failure of the database.
    feBancoOutro,
    feConversao,
    feEntradaSaida,
    feMemoria,
    feOperacaoInvalida,
    feArgumentoInvalido,
    feConexao,
    feTempoLimite,
    fePermissao,
    feOutro
};

class TClassificacaoErro
{
public:
    TClassificacaoErro() = delete;

    // The first matching row: class rows in table order before any message rule. The message
    // rules ("connection"/"conexão", "timeout", "permission"/"permissão") ignore case in full
    // Unicode.
    [[nodiscard]] static TFamiliaErro Classificar(const std::exception& AErro);
    // The failure's own text (UTF-8 of what() for classes outside our family). For a refusal of
    // the database, a record in use or a lost connection it is the text the user reads.
    [[nodiscard]] static QString Mensagem(const std::exception& AErro);
    // Mensagem, followed by " {engine's lines}" for a database failure whose message is the
    // user's text (exception name, "At trigger ... line ..."): what the logs write.
    [[nodiscard]] static QString MensagemLog(const std::exception& AErro);
    // The demangled name of the failure's dynamic type ("std::runtime_error", "ConversionError").
    [[nodiscard]] static QString NomeClasse(const std::exception& AErro);
};
