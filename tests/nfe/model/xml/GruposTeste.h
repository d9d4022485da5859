#pragma once

// A small document for the tests of the writer's item, tax, total, transport, payment and
// closing groups: NFeExemplo's NF-e (or NFC-e) at a chosen layout, alerts in the compact pattern
// "ID|TAG|MSG", and the written text read back by paths of element names below infNFe
// ("det[1]/imposto/ICMS").

#include <optional>

#include <QString>
#include <QStringList>

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"

class TDocumentoGrupos
{
public:
    explicit TDocumentoGrupos(int modelo = 55, double versao = 4.0);

    TNFe nfe;
    TNFeXmlWriter writer{nfe};

    // A new item with an ordinary product (1 unit of 10.00, CFOP 5102) and ICMS CST 00 or CSOSN
    // 102, as the emitter's regime takes.
    TDetCollectionItem& NovoItem();
    // Generates and reads the text back.
    void Gerar();

    [[nodiscard]] QString Xml() const { return FXml; }
    // Nothing when the path leads nowhere. A step "nome[i]" takes the i-th child of that name.
    [[nodiscard]] TXmlElemento Elemento(const QString& caminho) const;
    [[nodiscard]] bool Tem(const QString& caminho) const { return !Elemento(caminho).isNull(); }
    // The names of the element's children, in order.
    [[nodiscard]] QStringList Filhos(const QString& caminho) const;
    // The element's text; a null text when the element is absent.
    [[nodiscard]] QString Valor(const QString& caminho) const;
    [[nodiscard]] QStringList Alertas() const { return writer.ListaDeAlertas; }

private:
    QString FXml;
    std::optional<TXmlDocumento> FLido;
};

// The compact alert text of the tests.
[[nodiscard]] QString Alerta(const QString& id, const QString& tag, const QString& mensagem);
// "Número de ocorrências maior que o máximo permitido - Máximo N".
[[nodiscard]] QString AlertaOcorrencias(const QString& id, const QString& tag, int limite);
