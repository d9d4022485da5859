#pragma once

// The documents the engine component is processing (its NotasFiscais): the program adds one and
// fills its model, or loads issued documents from their files; the collection then generates,
// signs, validates, saves, prints and e-mails them. The operations on every item go in order and
// stop at the first failure.

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "nfe/transmission/colecao/NotaFiscal.h"

class QIODevice;
class TConfiguracoesNFe;
class TFisNFe;

class TNotasFiscais
{
public:
    explicit TNotasFiscais(TFisNFe& AOwner);
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    [[nodiscard]] TFisNFe& FisNFe() const { return FFisNFe; }
    [[nodiscard]] TConfiguracoesNFe& Configuracoes() const;

    // A new item at the end or at Index (0 to Count), with the new-document defaults.
    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    // 0-based; std::out_of_range outside 0 to Count-1.
    [[nodiscard]] NotaFiscal& Items(int Index) const;
    [[nodiscard]] NotaFiscal& GetItem(int Index) const { return Items(Index); }
    [[nodiscard]] NotaFiscal& operator[](int Index) const { return Items(Index); }
    [[nodiscard]] int Count() const { return static_cast<int>(FItens.size()); }
    // -1 for an item of another collection.
    [[nodiscard]] int IndexOf(const NotaFiscal& Item) const;
    void Clear();

    void GerarNFe();
    void Assinar();
    void Validar();
    // Every item; the failures' ErroValidacao, each followed by CR LF, in Erros ("Nenhuma " + the
    // model name + " carregada" for an empty collection).
    [[nodiscard]] bool VerificarAssinatura(QString& Erros);
    // Every item; each distinct rejection text once, followed by CR LF, in Erros.
    [[nodiscard]] bool ValidarRegrasdeNegocios(QString& Erros);

    // Every document through the linked printer; EFisNFeException "Componente DANFE não
    // associado." without one.
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirPDF(QByteArray& AStream);
    void ImprimirResumidoPDF();
    void ImprimirResumidoPDF(QByteArray& AStream);

    // Adds one item per NFe, nfeProc or procNFe document of the text, in order (a leading byte-order
    // mark and the XML declaration are dropped); with AGerarNFe each is generated again. True when
    // the collection is not empty afterwards. A document the reader refuses raises, leaving the
    // items of the earlier ones.
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false);
    // The file's text; every item it adds gets the file as NomeArq. EFisNFeException "Não foi
    // possível ler o arquivo: " + the path when the file cannot be read.
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);
    // The device's whole content from its start, as UTF-8 text.
    bool LoadFromStream(QIODevice& AStream, bool AGerarNFe = false);

    // Every item in order while the previous one succeeded, to its own default name, or, with a
    // name, each to that one file (the last written wins). The last item's result.
    bool GravarXML(const QString& APathNomeArquivo = {});
    // "NOTA FISCAL|" + the count, then the items' text lines (none), to APathNomeArquivo or to
    // PathSalvar + "NFe.TXT"; true when there was an item.
    bool GravarTXT(const QString& APathNomeArquivo = {});

private:
    [[nodiscard]] class TFisDFeDANFeReport& DANFE() const;

    TFisNFe& FFisNFe;
    std::vector<std::unique_ptr<NotaFiscal>> FItens;
};
