#pragma once

// Sorts a failure into the rows of the friendly-text tables of the message services: first by
// its class family, then by words of its message. Also gives the message and the class name
// that the logs write.

#include <exception>

#include <QString>

enum class TFamiliaErro {
    feInterno,
    feBancoDados,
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
    // The failure's own text (UTF-8 of what() for classes outside our family).
    [[nodiscard]] static QString Mensagem(const std::exception& AErro);
    // The demangled name of the failure's dynamic type ("std::runtime_error", "ConversionError").
    [[nodiscard]] static QString NomeClasse(const std::exception& AErro);
};
