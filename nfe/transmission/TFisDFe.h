#pragma once

// The generic part of the fiscal engine component: it owns the configuration, the signing and
// HTTPS object and the services table with its schema files. File saving, e-mail and error
// reporting come with the issues that need them.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"

class TTabelaServicos;

class TFisDFe
{
public:
    TFisDFe();
    virtual ~TFisDFe();
    TFisDFe(const TFisDFe&) = delete;
    TFisDFe& operator=(const TFisDFe&) = delete;

    [[nodiscard]] TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    [[nodiscard]] TDFeSSL& SSL() const { return *FSSL; }
    // nullptr while the component is being built (the configuration exists before the object).
    [[nodiscard]] TDFeSSL* SSLSeExistir() const { return FSSL.get(); }

    // "" here; "NFe" or "NFCe" for the NF-e component.
    [[nodiscard]] virtual QString GetNomeModeloDFe() const;
    // "" here; the NF-e namespace for the NF-e component.
    [[nodiscard]] virtual QString GetNameSpaceURI() const;

    // The services table and the schema files (TTabelaServicos does the work; these slots let a
    // component change a step). Versions are numbers: 4.00 is 4.0. The lookups raise
    // EFisDFeException as TTabelaServicos says.

    // Fills Params from the override file or the resource when empty and reads the table from it;
    // with SomenteSeNaoCarregada a loaded table is kept.
    virtual void CarregarTabelaServicos(bool SomenteSeNaoCarregada = false);
    // The schema base name of a service ("consStatServ"); "" here.
    [[nodiscard]] virtual QString SchemaDoServico(const QString& NomeServico) const;
    // "consCad_v2.00.xsd" gives "2.00".
    [[nodiscard]] virtual QString VersaoNoNomeSchema(const QString& NomeArquivo) const;
    // 4.0 gives "4.00", whatever the locale.
    [[nodiscard]] virtual QString TextoVersaoSchema(double Versao) const;
    // "4.00" gives 4.0; a text that is no number gives 0.
    [[nodiscard]] virtual double NumeroVersaoSchema(const QString& Texto) const;
    // The schema file of a base name at Versao, else the highest version not above it (Versao
    // becomes its version, 0 when none): full path in Arquivo, or empty.
    virtual void LocalizarArquivoSchema(const QString& NomeSchema, double& Versao, QString& Arquivo);
    // The short form's version and URL.
    [[nodiscard]] virtual double LerVersaoDeParams(const QString& ModeloDFe, const QString& UF,
                                                   TFisTipoAmbiente TipoAmbiente, const QString& NomeServico,
                                                   double VersaoBase);
    [[nodiscard]] virtual QString LerURLDeParams(const QString& ModeloDFe, const QString& UF,
                                                 TFisTipoAmbiente TipoAmbiente, const QString& NomeServico,
                                                 double VersaoBase);
    // The address, WSDL namespace and SOAP action of a service for a model ("NFe", "NFCe"), a
    // state or authority ("SP", "SVRS", "SVC-AN", "AN") and an environment; Versao goes in as the
    // version wanted and comes out as the version the service speaks.
    virtual void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction);
    virtual void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL);
    // The best key for a service in one section, and the same for the WSDL and SOAP sections.
    virtual void LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                         QString& URL);
    virtual void LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                             QString& Servico);

    // "_v", between a schema's base name and its version.
    [[nodiscard]] const QString& SeparadorVersao() const { return FSeparadorVersao; }

protected:
    // The creation step of the configuration, which the NF-e component replaces.
    using NovaConfiguracao = std::unique_ptr<TConfiguracoes> (*)(TFisDFe&);
    explicit TFisDFe(NovaConfiguracao criar);

    [[nodiscard]] TTabelaServicos& TabelaServicos() const { return *FTabelaServicos; }

private:
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<TTabelaServicos> FTabelaServicos;
    QString FSeparadorVersao = QStringLiteral("_v");
};
