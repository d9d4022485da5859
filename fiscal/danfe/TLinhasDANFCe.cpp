/*
 * Lays out a DANFCe's content as lines for a receipt printer of a fixed column width, and renders
 * those lines as plain text. LinhasDANFCe feeds a local Montador section by section. The Montador
 * turns free text into wrapped lines with QuebrarTexto and label/value pairs into single lines
 * with LinhaDuasColunas. TextoLinhasDANFCe then pads each line by its alignment, using the same
 * column count the lines were built with.
 */
#include "fiscal/danfe/TLinhasDANFCe.h"

#include "fiscal/danfe/TConteudoDANFCe.h"

// Words that fit are joined with single blanks; a word longer than a line first flushes the
// pending line and is then cut into full-width pieces. With colunas 5, "ab abcdefghijk" gives
// "ab", "abcde", "fghij", "k". Text with no words gives an empty list.
QStringList QuebrarTexto(const QString& texto, int colunas)
{
    QStringList linhas;
    QString atual;
    // simplified() folds runs of blanks, tabs and newlines into one blank, so splitting on ' '
    // yields only words.
    const QStringList palavras = texto.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString palavra : palavras)
    {
        while (palavra.size() > colunas)
        {
            if (!atual.isEmpty())
            {
                linhas << atual;
                atual.clear();
            }
            linhas << palavra.left(colunas);
            // The last piece, at most `colunas` long, goes on through the joining rules below as
            // an ordinary word.
            palavra = palavra.mid(colunas);
        }
        if (atual.isEmpty())
            atual = palavra;
        else if (atual.size() + 1 + palavra.size() <= colunas)
            atual += QLatin1Char(' ') + palavra;
        else
        {
            linhas << atual;
            atual = palavra;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

QString LinhaDuasColunas(const QString& esquerda, const QString& direita, int colunas)
{
    // The extra 1 keeps at least one blank between the two sides.
    const int espaco = colunas - direita.size() - 1;
    // No room for even one character of `esquerda`, so only the rightmost `colunas` characters of
    // `direita` are returned.
    if (espaco <= 0)
        return direita.right(colunas);
    const QString e = esquerda.left(espaco);
    // With 48 columns, "Valor total R$" (14) and "10,00" (5) get 29 blanks between them, for a
    // 48-character line.
    return e + QString(colunas - e.size() - direita.size(), QLatin1Char(' ')) + direita;
}

namespace
{

// Collects the lines in call order; every Texto line it makes fits within FColunas.
class Montador
{
public:
    explicit Montador(int colunas) : FColunas(colunas) {}

    // Text that wraps gives several lines, each with the same alignment and weight; empty text
    // adds none.
    void texto(const QString& t, TLinhaDANFCe::Alinhamento a = TLinhaDANFCe::Alinhamento::Esquerda,
               bool negrito = false)
    {
        for (const QString& linha : QuebrarTexto(t, FColunas))
            FLinhas << TLinhaDANFCe{TLinhaDANFCe::Tipo::Texto, linha, a, negrito};
    }
    void centro(const QString& t, bool negrito = false) { texto(t, TLinhaDANFCe::Alinhamento::Centro, negrito); }
    // Always exactly one line; a too-long left side is cut instead of wrapped.
    void duas(const QString& e, const QString& d, bool negrito = false)
    {
        FLinhas << TLinhaDANFCe{TLinhaDANFCe::Tipo::Texto, LinhaDuasColunas(e, d, FColunas),
                                TLinhaDANFCe::Alinhamento::Esquerda, negrito};
    }
    void separador() { FLinhas << TLinhaDANFCe{TLinhaDANFCe::Tipo::Separador, {}, {}, false}; }
    void qrCode(const QString& dados)
    {
        FLinhas << TLinhaDANFCe{TLinhaDANFCe::Tipo::QrCode, dados, TLinhaDANFCe::Alinhamento::Centro, false};
    }
    [[nodiscard]] QList<TLinhaDANFCe> linhas() const { return FLinhas; }

private:
    int FColunas;
    QList<TLinhaDANFCe> FLinhas;
};

} // namespace

QList<TLinhaDANFCe> LinhasDANFCe(const TConteudoDANFCe& c, int colunas)
{
    Montador m(colunas);
    m.centro(c.Emitente, true);
    m.centro(c.DocumentosEmitente);
    for (const QString& linha : c.EnderecoEmitente)
        m.centro(linha);
    m.separador();
    m.centro(c.Titulo, true);
    // Optional marks and totals are skipped when their string is empty.
    if (!c.Cancelada.isEmpty())
        m.centro(c.Cancelada, true);
    if (!c.Homologacao.isEmpty())
        m.centro(c.Homologacao, true);
    m.separador();
    m.duas(QStringLiteral("Código Descrição"), QStringLiteral("Qtde UN x Vl Unit = Vl Total"), true);
    for (const TItemDANFCe& item : c.Itens)
    {
        m.texto(item.Codigo + QLatin1Char(' ') + item.Descricao);
        // An empty left side makes this the item's figures set flush right, below its wrapped code
        // and description.
        m.duas(QString(), QStringLiteral("%1 %2 x %3 = %4").arg(item.Quantidade, item.Unidade, item.ValorUnitario,
                                                               item.ValorTotal));
    }
    m.separador();
    m.duas(QStringLiteral("Qtde. total de itens"), c.QtdeItens);
    m.duas(QStringLiteral("Valor total R$"), c.ValorItens);
    if (!c.Descontos.isEmpty())
        m.duas(QStringLiteral("Descontos R$"), c.Descontos);
    if (!c.OutrasDespesas.isEmpty())
        m.duas(QStringLiteral("Outras despesas R$"), c.OutrasDespesas);
    m.duas(QStringLiteral("Valor a Pagar R$"), c.ValorAPagar, true);
    m.duas(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const TPagamentoDANFCe& pag : c.Pagamentos)
        m.duas(pag.Forma, pag.Valor);
    if (!c.Troco.isEmpty())
        m.duas(QStringLiteral("Troco R$"), c.Troco);
    m.separador();
    m.centro(c.TextoConsulta, true);
    m.centro(c.UrlConsulta);
    if (c.ChaveFormatada.size() <= colunas)
        m.centro(c.ChaveFormatada);
    else
    {
        // Six groups, then five: two lines of whole groups instead of a stray tail.
        m.centro(c.ChaveFormatada.left(29));
        // mid(30) drops the blank at index 29 between the sixth and seventh groups.
        m.centro(c.ChaveFormatada.mid(30));
    }
    m.separador();
    m.centro(c.Consumidor);
    m.centro(c.Identificacao, true);
    for (const QString& linha : c.Protocolo)
        m.centro(linha, true);
    // The payload is kept whole, since it is not wrapped like text.
    m.qrCode(c.QrCode);
    if (!c.Tributos.isEmpty())
        m.texto(c.Tributos);
    if (!c.Via.isEmpty())
        m.centro(c.Via);
    return m.linhas();
}

QString TextoLinhasDANFCe(const QList<TLinhaDANFCe>& linhas, int colunas)
{
    QString texto;
    for (const TLinhaDANFCe& l : linhas)
    {
        switch (l.tipo)
        {
        case TLinhaDANFCe::Tipo::Separador:
            texto += QString(colunas, QLatin1Char('-'));
            break;
        case TLinhaDANFCe::Tipo::QrCode:
            texto += QStringLiteral("[QR]");
            break;
        case TLinhaDANFCe::Tipo::Texto:
            if (l.alinhamento == TLinhaDANFCe::Alinhamento::Centro)
                texto += QString((colunas - l.Texto.size()) / 2, QLatin1Char(' ')) + l.Texto;
            else if (l.alinhamento == TLinhaDANFCe::Alinhamento::Direita)
                texto += QString(colunas - l.Texto.size(), QLatin1Char(' ')) + l.Texto;
            else
                texto += l.Texto;
            break;
        }
        texto += QLatin1Char('\n');
    }
    return texto;
}
