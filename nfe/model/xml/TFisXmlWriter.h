#pragma once

// The generic fiscal XML writer: the document being built, the alert list of the last
// generation, the options, and the single field routine (EmitirCampo) through which every field
// of every group is written and judged against its layout bounds.

#include <memory>
#include <optional>
#include <string>

#include <QStringList>
#include <QVariant>

#include "nfe/model/codes/TFisTipoCampo.h"
#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "nfe/model/xml/TXmlDocumento.h"

class TFisXmlWriter
{
public:
    virtual ~TFisXmlWriter();
    TFisXmlWriter(const TFisXmlWriter&) = delete;
    TFisXmlWriter& operator=(const TFisXmlWriter&) = delete;

    // Alerts of the last generation, one text per alert, in the order they arose.
    QStringList ListaDeAlertas;
    // Namespace prefix of created elements; empty in the fiscal writers.
    QString PrefixoPadrao;

    [[nodiscard]] TXmlDocumento& Document() { return FDocument; }
    [[nodiscard]] const TXmlDocumento& Document() const { return FDocument; }
    [[nodiscard]] TFisXmlWriterOptions& Opcoes() { return *FOpcoes; }
    [[nodiscard]] const TFisXmlWriterOptions& Opcoes() const { return *FOpcoes; }

    // An element of the writer's document, not attached; "prefix:" before the name when a prefix
    // is given.
    [[nodiscard]] TXmlElemento CriarElementoPadrao(const QString& nome, const QString& namespaceURI,
                                                   const QString& prefixo)
    {
        if (prefixo.isEmpty())
            return FDocument.CriarElemento(nome, namespaceURI);
        return CriarElementoComPrefixo(nome, namespaceURI, prefixo);
    }

    // Writes one field: renders `Valor` by `Tipo`, registers its alerts, and returns the element
    // (not attached) or nothing. Ocorrencias 1 is a mandatory field (written even when empty), 0
    // an optional one (left out when empty), below 0 nothing at all. Min and Max bound the
    // rendered text's length. `Atributo` is empty or "name=value". Never raises.
    [[nodiscard]] virtual TXmlElemento EmitirCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                   int Min, int Max, int Ocorrencias, const QVariant& Valor,
                                                   const QString& Descricao = {}, bool Normalizar = true,
                                                   const QString& Atributo = {});

    // EmitirCampo for a text value, without a QVariant: the same element and the same alerts. A
    // text kind (tcStr, tcStrOrig, tcNumStr, tcEsp) that raises no alert is written straight from
    // the text; anything else goes through the general routine above.
    [[nodiscard]] TXmlElemento EmitirCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                           int Max, int Ocorrencias, const QString& Valor,
                                           const QString& Descricao = {}, bool Normalizar = true,
                                           const QString& Atributo = {});

    // EmitirCampo for a decimal kind (tcDe2 ... tcDe10) whose value is a Currency or a double,
    // without a QVariant: the same element and the same alerts. A short decimal that fits its size
    // is written straight from the number; anything else goes through EmitirCampo.
    [[nodiscard]] TXmlElemento EmitirDecimal(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                             int Max, int Ocorrencias, Currency Valor, const QString& Descricao = {});
    [[nodiscard]] TXmlElemento EmitirDecimal(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                             int Max, int Ocorrencias, double Valor, const QString& Descricao = {});

    // A group element (in the fields' namespace), not attached.
    [[nodiscard]] TXmlElemento CriarGrupo(const QString& nome);

    // Adds one alert built from FormatoAlerta, unless the message is blank.
    void RegistrarAlerta(const QString& ID, const QString& TAG, const QString& Mensagem,
                         const QString& Descricao = {});
    // The alert of a list longer than its layout limit (the list is written whole all the same).
    void RegistrarAlertaOcorrencias(const QString& ID, const QString& TAG, int limite, const QString& Descricao = {});

    // Rebuilds the document from the writer's source and the alert list with it.
    virtual void GerarXml() = 0;

protected:
    TFisXmlWriter();
    // Creates the option object; derived writers give their own kind. Called once by
    // InicializarOpcoes, from the most derived constructor.
    [[nodiscard]] virtual std::unique_ptr<TFisXmlWriterOptions> CriarOpcoes();
    void InicializarOpcoes() { FOpcoes = CriarOpcoes(); }

    // Namespace of the elements EmitirCampo creates (taken from their ancestors, not declared).
    QString NamespaceCampos;

private:
    // EmitirDecimal's own path; `geral` set when the field needs EmitirCampo instead (a value that
    // is not a short decimal, a decimal character outside ASCII, a text longer than its size).
    [[nodiscard]] TXmlElemento EmitirEscalado(TFisTipoCampo Tipo, const QString& TAG, int Min, int Max,
                                              int Ocorrencias, const TDecimalEscalado& numero, bool& geral);
    [[nodiscard]] TXmlElemento EmitirDecimalPeloGeral(TFisTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                      int Min, int Max, int Ocorrencias, const QVariant& Valor,
                                                      const QString& Descricao);

    [[nodiscard]] TXmlElemento CriarElementoComPrefixo(const QString& nome, const QString& namespaceURI,
                                                       const QString& prefixo);
    // The text overload's way to the general routine (a kind other than text, or a field that
    // raises an alert).
    [[nodiscard]] TXmlElemento EmitirTextoPeloGeral(TFisTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                    int Min, int Max, int Ocorrencias, const QString& Valor,
                                                    const QString& Descricao, bool Normalizar,
                                                    const QString& Atributo);
    // A field's element by its tag (trimmed when it has blanks at its ends), not attached.
    [[nodiscard]] TXmlElemento CriarCampo(const QString& TAG);
    // The field's "name=value" attribute, when there is one.
    static void DefinirAtributoDoCampo(TXmlElemento& elemento, const QString& Atributo);

    TXmlDocumento FDocument;
    std::unique_ptr<TFisXmlWriterOptions> FOpcoes;
    // EmitirCampo's working storage, kept from field to field.
    TCampoRenderizado FCampo;
    std::u16string FNormalizado;
    std::string FTextoUtf8;
};
