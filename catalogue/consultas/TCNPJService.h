#pragma once

// The company-registry look-up of the registers and the company settings: the clerk types a
// CNPJ and gets the company's name, address, activity and legal nature from the first of three
// public services that answers (ReceitaWS, BrasilAPI, MinhaReceita, in that order), with the
// city's code in MUNICIPIOS. One instance for the program (GetInstance, ReleaseInstance at the
// end, before the connection closes); UI thread only. A look-up waits for each service in turn
// (up to three times [CONSULTAS] TempoLimite) and processes no events meanwhile. Nothing here
// raises: a failure is Sucesso False with a Portuguese text for the window to show as a warning.

#include <memory>

#include <QString>

#include "platform/money/TDateTime.h"

class TBuscaCidade;
class TFisConsultaCNPJ;
enum class TFisProvedorCNPJ;

struct TCNPJDados
{
    QString CNPJ;                // 00.000.000/0000-00
    QString RazaoSocial;
    QString NomeFantasia;
    TDateTime DataAbertura;      // zero: none or unreadable
    QString Situacao;
    TDateTime DataSituacao;
    QString Logradouro;          // trimmed
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP;                 // as the provider gives it
    QString IBGE_Municipio;      // the city's IBGE code as the provider gives it (none from ReceitaWS)
    int IDCidade = 0;            // COD_MUNIC of MUNICIPIOS; 0 when not found
    QString Telefone;
    QString Email;
    QString AtividadePrincipal;  // main activity, then " | Secundários: " and the others joined by ", "
    QString CodigoAtividadePrincipal; // the main activity text alone
    QString NaturezaJuridica;
    bool Sucesso = false;
    QString MensagemErro;
    QString ProvedorUtilizado;   // "ReceitaWS", "BrasilAPI" or "MinhaReceita"
};

class TCNPJService
{
public:
    // The instance, created on the first call with the [CONSULTAS] settings read then. Needs the
    // program's data module (dmConexao): raises DbError without one.
    [[nodiscard]] static TCNPJService& GetInstance();
    // Frees the instance; the next GetInstance makes a new one that reads the settings afresh.
    static void ReleaseInstance();

    // The decimal digits 0-9 of the text, in order (the letters of an alphanumeric CNPJ are dropped).
    [[nodiscard]] static QString LimparCNPJ(const QString& ACNPJ);
    // 14 digits, not one digit repeated, with both modulo 11 check digits right.
    [[nodiscard]] static bool ValidarCNPJ(const QString& ACNPJ);
    // "00.000.000/0000-00" from 14 digits; any other text unchanged.
    [[nodiscard]] static QString FormatarCNPJ(const QString& ACNPJ);

    // Messages: "CNPJ inválido. Formato esperado: 00.000.000/0000-00" (no request made);
    // "Não foi possível consultar o CNPJ. Todos os serviços estão indisponíveis no momento.
    // Tente novamente em alguns instantes." when no provider answered; "Falha em todos os
    // provedores. Último erro: " + text when filling the third provider's answer failed.
    [[nodiscard]] TCNPJDados ConsultarCNPJ(const QString& ACNPJ);

    ~TCNPJService();
    TCNPJService(const TCNPJService&) = delete;
    TCNPJService& operator=(const TCNPJService&) = delete;

private:
    TCNPJService();
    [[nodiscard]] int BuscarIDCidadePorIBGE(const QString& AIBGE);
    [[nodiscard]] int BuscarIDCidadePorNome(const QString& ACidade, const QString& AUF);
    [[nodiscard]] bool ConsultarProvedor(const QString& ACNPJ, TFisProvedorCNPJ AProvedor);
    // Fills a fresh record from the component's answer; raises what the city look-up raises.
    void PreencherResultado(const QString& ACNPJ, TCNPJDados& AResultado);

    std::unique_ptr<TFisConsultaCNPJ> FFisConsultaCNPJ;
    std::unique_ptr<TBuscaCidade> FQuery;
};
