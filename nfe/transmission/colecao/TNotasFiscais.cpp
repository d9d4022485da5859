/*
 * Holds an owned, ordered list of NotaFiscal items for the TFisNFe it was built with, and runs
 * each batch operation (generate, sign, validate, check, print, save) over the items in list
 * order. Loading splits a text into its NFe, nfeProc or procNFe documents with two local scanners
 * and adds one item per document, read through the item's LerXML. Printing resolves the owner's
 * DANFE object on each call, so it must be linked before any Imprimir call. Configuration and the
 * model name also come from the owner, which is held by reference and so must outlive the
 * collection.
 */
#include "nfe/transmission/colecao/TNotasFiscais.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TextoXmlUTF8.h"

namespace {

// Where the first start tag `<nome` (followed by a blank, ">" or "/") begins at or after `de`, or
// -1: "<NFe" is no start of "<NFeDFe".
qsizetype inicioDaTag(const QString& texto, QStringView nome, qsizetype de)
{
    // The start tag is first matched by prefix; the loop then rejects a match whose next character
    // continues the name. For example, in "<NFeDFe>" the "D" after "<NFe" makes it skip, and the
    // search resumes one past i.
    const QString abre = QStringLiteral("<") + nome.toString();
    for (qsizetype i = texto.indexOf(abre, de); i >= 0; i = texto.indexOf(abre, i + 1)) {
        const qsizetype depois = i + abre.size();
        // A match that ends the text has no character left to test, and nothing later can match,
        // so the search gives up.
        if (depois >= texto.size())
            return -1;
        const QChar c = texto.at(depois);
        if (c == u'>' || c == u'/' || c.isSpace())
            return i;
    }
    return -1;
}

// The next document of the text from `de`: an nfeProc (or procNFe) when the text holds one, else
// an NFe, while an "</NFe>" is left. `fim` is where the text after it starts; false when no whole document is left. Each
// document is searched from its own start tag, so a stray closing tag is passed over and every
// pass moves forward.
bool proximoDocumento(const QString& texto, qsizetype de, qsizetype& inicio, qsizetype& fim)
{
    // Without an "</NFe>" at or after de no invoice remains, so neither a wrapped nor a bare
    // document is looked for.
    if (texto.indexOf(u"</NFe>", de) < 0)
        return false;
    // The processed wrappers are tried first so their protocol travels with the invoice. For
    // "<nfeProc><NFe>…</NFe><protNFe/></nfeProc>" the item is the whole nfeProc, not the inner
    // NFe.
    for (const QStringView grupo : {QStringView(u"nfeProc"), QStringView(u"procNFe")}) {
        const QString fecha = QStringLiteral("</") + grupo.toString() + u'>';
        if (texto.indexOf(fecha, de) < 0)
            continue;
        inicio = inicioDaTag(texto, grupo, de);
        // The closing tag is searched from the found start, so one lying before it is passed over.
        // When either tag is missing, the other wrapper and then a bare NFe are tried.
        const qsizetype f = inicio < 0 ? -1 : texto.indexOf(fecha, inicio);
        if (f >= 0) {
            fim = f + fecha.size();
            return true;
        }
    }
    inicio = inicioDaTag(texto, u"NFe", de);
    const qsizetype f = inicio < 0 ? -1 : texto.indexOf(u"</NFe>", inicio);
    if (f < 0)
        return false;
    // 6 is the length of "</NFe>", so fim points just past it.
    fim = f + 6;
    return true;
}

} // namespace

TNotasFiscais::TNotasFiscais(TFisNFe& AOwner) : FFisNFe(AOwner)
{
}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const
{
    return FFisNFe.Configuracoes();
}

NotaFiscal& TNotasFiscais::Add()
{
    // Each item gets a back reference to this collection and is owned by the vector.
    FItens.push_back(std::make_unique<NotaFiscal>(*this));
    return *FItens.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TNotasFiscais::Insert: índice fora da lista");
    auto item = std::make_unique<NotaFiscal>(*this);
    // The reference is taken before the move, because item is empty afterwards. The heap object
    // does not move, so the reference stays valid.
    NotaFiscal& novo = *item;
    FItens.insert(FItens.begin() + Index, std::move(item));
    return novo;
}

NotaFiscal& TNotasFiscais::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("TNotasFiscais::Items: índice fora da lista");
    return *FItens[static_cast<std::size_t>(Index)];
}

int TNotasFiscais::IndexOf(const NotaFiscal& Item) const
{
    // Matches by address, not by content, so an equal copy held elsewhere gives -1.
    for (std::size_t i = 0; i < FItens.size(); ++i)
        if (FItens[i].get() == &Item)
            return static_cast<int>(i);
    return -1;
}

void TNotasFiscais::Clear()
{
    FItens.clear();
}

void TNotasFiscais::GerarNFe()
{
    for (const auto& item : FItens)
        item->GerarXML();
}

void TNotasFiscais::Assinar()
{
    for (const auto& item : FItens)
        item->Assinar();
}

void TNotasFiscais::Validar()
{
    for (const auto& item : FItens)
        item->Validar();
}

bool TNotasFiscais::VerificarAssinatura(QString& Erros)
{
    Erros.clear();
    // An empty collection counts as a failure here, unlike ValidarRegrasdeNegocios, which returns
    // true with an empty Erros.
    if (FItens.empty()) {
        Erros = QStringLiteral("Nenhuma ") + FFisNFe.GetNomeModeloDFe() + QStringLiteral(" carregada");
        return false;
    }
    bool todas = true;
    for (const auto& item : FItens) {
        if (!item->VerificarAssinatura()) {
            Erros += item->ErroValidacao() + QStringLiteral("\r\n");
            todas = false;
        }
    }
    return todas;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros)
{
    Erros.clear();
    bool todas = true;
    for (const auto& item : FItens) {
        if (!item->ValidarRegrasdeNegocios()) {
            todas = false;
            // contains is a substring test, so a rejection text already present inside an earlier
            // one is not appended again.
            if (!Erros.contains(item->ErroRegrasdeNegocios()))
                Erros += item->ErroRegrasdeNegocios() + QStringLiteral("\r\n");
        }
    }
    return todas;
}

TFisDFeDANFeReport& TNotasFiscais::DANFE() const
{
    // Each print method resolves the printer anew through this, so a missing printer raises before
    // any printing starts.
    TFisDFeDANFeReport* danfe = FFisNFe.DANFE();
    if (danfe == nullptr)
        throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
    return *danfe;
}

void TNotasFiscais::Imprimir()
{
    DANFE().ImprimirDANFE();
}

void TNotasFiscais::ImprimirCancelado()
{
    DANFE().ImprimirDANFECancelado();
}

void TNotasFiscais::ImprimirResumido()
{
    DANFE().ImprimirDANFEResumido();
}

void TNotasFiscais::ImprimirPDF()
{
    DANFE().ImprimirDANFEPDF();
}

void TNotasFiscais::ImprimirPDF(QByteArray& AStream)
{
    DANFE().ImprimirDANFEPDF(AStream);
}

void TNotasFiscais::ImprimirResumidoPDF()
{
    DANFE().ImprimirDANFEResumidoPDF();
}

void TNotasFiscais::ImprimirResumidoPDF(QByteArray& AStream)
{
    DANFE().ImprimirDANFEResumidoPDF(AStream);
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe)
{
    QString texto = AXMLString;
    // The UTF-8 signature, decoded or read as three Latin-1 characters.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    else if (texto.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        texto.remove(0, 3);
    texto = RemoverDeclaracaoXml(texto);

    qsizetype de = 0;
    qsizetype inicio = 0;
    qsizetype fim = 0;
    // Each pass starts at the end of the previous document, so the scan always moves forward and
    // stops when no whole document is left.
    while (proximoDocumento(texto, de, inicio, fim)) {
        NotaFiscal& item = Add();
        try {
            item.LerXML(texto.mid(inicio, fim - inicio));
            if (AGerarNFe)
                item.GerarXML();
        } catch (...) {
            // Only the item added in this pass is removed before the exception goes on. Items from
            // earlier documents, and those present before the call, stay.
            FItens.pop_back();
            throw;
        }
        de = fim;
    }
    // Also true when nothing was read but the collection already held items.
    return !FItens.empty();
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFisNFeException(QStringLiteral("Não foi possível ler o arquivo: ") + CaminhoArquivo);
    QByteArray bytes = arquivo.readAll();
    // The signature is removed at byte level, before decoding, so it does not become a leading
    // character of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString texto = QString::fromUtf8(bytes);
    // A text without a declaration gets one here; LoadFromString then drops it along with any
    // other declaration.
    if (!texto.trimmed().startsWith(u"<?xml"))
        texto.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Only the items this call adds, from index antes on, get this file's name.
    const int antes = Count();
    const bool carregou = LoadFromString(texto, AGerarNFe);
    if (carregou)
        for (int i = antes; i < Count(); ++i)
            Items(i).setNomeArq(CaminhoArquivo);
    return carregou;
}

bool TNotasFiscais::LoadFromStream(QIODevice& AStream, bool AGerarNFe)
{
    // A sequential device cannot seek, so it is read from its current position.
    if (!AStream.isSequential())
        AStream.seek(0);
    return LoadFromString(QString::fromUtf8(AStream.readAll()), AGerarNFe);
}

bool TNotasFiscais::GravarXML(const QString& APathNomeArquivo)
{
    // With no "/", barra is -1, so nome is the whole argument and pasta is empty. For example,
    // "a/b/x.xml" gives pasta "a/b/" and nome "x.xml".
    const qsizetype barra = APathNomeArquivo.lastIndexOf(u'/');
    const QString nome = APathNomeArquivo.mid(barra + 1);
    const QString pasta = APathNomeArquivo.left(barra + 1);
    // Starts false, so an empty collection reports false.
    bool ok = false;
    for (const auto& item : FItens) {
        ok = item->GravarXML(nome, pasta);
        if (!ok)
            break;
    }
    return ok;
}

bool TNotasFiscais::GravarTXT(const QString& APathNomeArquivo)
{
    QStringList linhas;
    for (const auto& item : FItens)
        linhas += item->GerarTXT().split(QStringLiteral("\r\n"));
    // The header counts the items and is put before their lines, so an empty collection writes
    // just "NOTA FISCAL|0".
    linhas.prepend(QStringLiteral("NOTA FISCAL|") + QString::number(Count()));
    linhas.removeAll(QString());
    const QString caminho = APathNomeArquivo.isEmpty()
                                ? Configuracoes().Arquivos().PathSalvar() + QStringLiteral("NFe.TXT")
                                : APathNomeArquivo;
    QDir().mkpath(caminho.left(caminho.lastIndexOf(u'/') + 1));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0
        || !arquivo.commit())
        throw EFisNFeException(QStringLiteral("Não foi possível gravar o arquivo ") + caminho);
    return !FItens.empty();
}
