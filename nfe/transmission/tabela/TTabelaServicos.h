#pragma once

// The services table of the fiscal engine: for a model, a state (or a shared, contingency or
// national authority), an environment and a service, which address to call, which layout
// version it speaks and which WSDL namespace and SOAP action it expects; and the schema files
// that name the version of each message. The table is INI text (the settings' Params, filled
// from the override file or the embedded resource); the schema files are listed once per folder.
//
// The engine component owns one and delegates the operations of its services table to it; the
// steps the component may override (loading, a service's schema, version texts, the schema-file
// search) are called back through the component, so an override takes effect everywhere.
// Versions are numbers (4.00 is 4.0) compared as whole hundredths.

#include <memory>

#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoDFe.h"

class IniFile;
class TFisDFe;

class TTabelaServicos
{
public:
    explicit TTabelaServicos(TFisDFe& AOwner);
    ~TTabelaServicos();
    TTabelaServicos(const TTabelaServicos&) = delete;
    TTabelaServicos& operator=(const TTabelaServicos&) = delete;

    // Fills Params from its sources when it is empty, then reads the table from Params; with
    // SomenteSeNaoCarregada, a loaded table is kept.
    void Carregar(bool SomenteSeNaoCarregada);
    [[nodiscard]] bool Carregada() const { return FCarregada; }

    // The best key of one section: NomeServico at Versao, else the highest version not above it,
    // else (version 0) the key without a version. A missing section leaves Versao and URL empty
    // and unchanged.
    void LerServicoChave(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& URL);
    // The full lookup: the section of model, state and environment, its WSDL and SOAP sections,
    // the "Usar" redirections and the schema file's version. Raises EFisDFeException for an empty
    // model or state, a circular redirection, a missing section or a service without address.
    void LerServico(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                    const QString& NomeServico, double& Versao, QString& URL, QString& Servico, QString& SoapAction);
    // The schema file of a base name at a version: the exact file, else the highest version not
    // above Versao (which becomes that version, or 0 when none qualifies). Arquivo is the full
    // path, or empty. Raises EFisDFeException when the folder holds no schema file.
    void LocalizarArquivoSchema(const QString& NomeSchema, double& Versao, QString& Arquivo);

    // The host of the status service of "<ModeloDFe>_SVRS_<P|H>" in the loaded table, or empty.
    [[nodiscard]] QString HostSVRS(const QString& ModeloDFe, TFisTipoAmbiente TipoAmbiente);

    // "4.00": two decimals and a point, whatever the locale.
    [[nodiscard]] static QString TextoVersao(double Versao);
    // The number of a version text, 0 when it is none.
    [[nodiscard]] static double NumeroVersao(const QString& Texto);
    // The text between the first separator ("_v") of a schema file name and the next ".xsd", or
    // the end of the name: "consCad_v2.00.xsd" gives "2.00".
    [[nodiscard]] static QString VersaoNoNome(const QString& Arquivo, const QString& Separador);
    // 4.00 is 400, 1.01 is 101.
    [[nodiscard]] static int Centesimos(double Versao);

private:
    void listarSchemas();

    TFisDFe& FOwner;
    std::unique_ptr<IniFile> FIni;
    bool FCarregada = false;
    // Names (without folder) of the schema files of FPastaSchemas, sorted without letter case.
    QStringList FSchemas;
    QString FPastaSchemas;
};
