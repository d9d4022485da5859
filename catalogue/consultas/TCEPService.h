#pragma once

// The postal-code look-up of the registers and the company settings: the clerk types a CEP and
// gets the address with the city's code in MUNICIPIOS, so later fiscal documents carry a valid
// municipality. One instance for the program (GetInstance, ReleaseInstance at the end, before the
// connection closes); UI thread only. A look-up waits for the service (up to the time limit of
// [CONSULTAS] TempoLimite) and processes no events meanwhile. Nothing here raises: a failure is
// Sucesso False with a Portuguese text for the window to show as a warning.

#include <memory>

#include <QString>

class TBuscaCidade;
class TFisCEP;

struct TCEPDados
{
    QString CEP;          // 00000-000
    QString Logradouro;   // street type and street joined by a blank, trimmed
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString IBGE;         // the city's IBGE code as the service gives it
    int IDCidade = 0;     // COD_MUNIC of MUNICIPIOS; 0 when the city is not there
    bool Sucesso = false;
    QString MensagemErro;
};

class TCEPService
{
public:
    // The instance, created on the first call with the [CONSULTAS] settings read then. Needs the
    // program's data module (dmConexao): raises DbError without one.
    [[nodiscard]] static TCEPService& GetInstance();
    // Frees the instance; the next GetInstance makes a new one that reads the settings afresh.
    static void ReleaseInstance();

    // The decimal digits 0-9 of the text, in order.
    [[nodiscard]] static QString LimparCEP(const QString& ACEP);
    // Exactly 8 digits among whatever else the text holds.
    [[nodiscard]] static bool ValidarCEP(const QString& ACEP);
    // "00000-000" from 8 digits; any other text unchanged.
    [[nodiscard]] static QString FormatarCEP(const QString& ACEP);

    // Messages: "CEP inválido. Formato esperado: 00000-000 ou 00000000" (no request made),
    // "CEP não encontrado", "Erro ao buscar CEP: " + the failure's text.
    [[nodiscard]] TCEPDados BuscarCEP(const QString& ACEP);

    ~TCEPService();
    TCEPService(const TCEPService&) = delete;
    TCEPService& operator=(const TCEPService&) = delete;

private:
    TCEPService();
    [[nodiscard]] int BuscarIDCidadePorIBGE(const QString& AIBGE);
    [[nodiscard]] int BuscarIDCidadePorNome(const QString& ACidade, const QString& AUF);

    std::unique_ptr<TFisCEP> FFisCEP;
    std::unique_ptr<TBuscaCidade> FQuery;
};
