/*
 * Lays out the A4 DANFE and the A4 event and voiding pages as ReportDocuments. MontadorDANFE
 * builds the DANFE in one pass. Its constructor fixes the page area, the key's bars and any
 * contingency data. executar draws the first page's blocks top down while reserving space at the
 * bottom for the stub, footer and additional data, fills the item table, and opens continuation
 * pages with the header and marks until every row is placed. Only then does it write FOLHA n/m
 * into the rectangles each header recorded. Formulario stacks framed fields down one page per
 * event or voiding result.
 */
#include "fiscal/danfe/TLayoutDANFE.h"

#include <algorithm>

#include <QFileInfo>
#include <QImageReader>

#include "fiscal/danfe/AutorizacaoDANFe.h"
#include "fiscal/danfe/CodigoBarrasDANFe.h"
#include "fiscal/danfe/PaginaDANFe.h"
#include "fiscal/danfe/TConteudoDANFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"

namespace
{

// Height of one captioned field row in layout units; each linhaCampos call advances y by exactly
// this.
constexpr double AlturaCampo = 22;
constexpr double AlturaSecao = 10;

// A null moment prints as an empty string rather than a default date.
QString DataHora(const TDateTime& momento, const QString& formato = QStringLiteral("dd/MM/yyyy HH:mm:ss"))
{
    return momento.isNull() ? QString() : momento.toDateTime().toString(formato);
}

// Zero-padded to nine digits and grouped in threes: 1234 becomes 000001234 and prints as
// 000.001.234.
QString Numero9(int n)
{
    const QString d = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3);
}

// Each part is trimmed and blank parts are dropped, so no separator is left dangling: {"Rua A",
// "", " 10 "} joined with ", " gives "Rua A, 10".
QString Juntar(const QStringList& partes, const QString& separador)
{
    QStringList preenchidas;
    for (const QString& parte : partes)
        if (!parte.trimmed().isEmpty())
            preenchidas << parte.trimmed();
    return preenchidas.join(separador);
}

QString Valor(Currency v) { return ValorDANFe(v); }
// For values held as double, such as the IBS/CBS totals, converted to Currency before sharing the
// same formatting.
QString ValorD(double v) { return ValorDANFe(Currency::fromDouble(v)); }

// Zero or a negative number means no CEP and prints empty. 1310100 is padded to 01310100 and
// printed as 01310-100.
QString Cep(int cep)
{
    if (cep <= 0)
        return {};
    const QString d = QStringLiteral("%1").arg(cep, 8, 10, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5);
}

// Any value not listed here prints an empty freight field.
QString ModalidadeFrete(TnfModalidadeFrete m)
{
    switch (m) {
    case TnfModalidadeFrete::mfContaEmitente: return QStringLiteral("0-Remetente");
    case TnfModalidadeFrete::mfContaDestinatario: return QStringLiteral("1-Destinatário");
    case TnfModalidadeFrete::mfContaTerceiros: return QStringLiteral("2-Terceiros");
    case TnfModalidadeFrete::mfProprioRemetente: return QStringLiteral("3-Próprio Remetente");
    case TnfModalidadeFrete::mfProprioDestinatario: return QStringLiteral("4-Próprio Destinatário");
    case TnfModalidadeFrete::mfSemFrete: return QStringLiteral("9-Sem Frete");
    }
    return {};
}

// The picture of the logo file, or none when it is missing or unreadable.
QImage LerLogo(const QString& arquivo)
{
    // An empty name, or a path that is not a file, gives a null image, which cabecalho treats as
    // no logo. A file the reader cannot decode also comes back null.
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile())
        return {};
    QImageReader leitor(arquivo);
    return leitor.read();
}

QString ChaveDoDocumento(const TNFe& NFe)
{
    return DigitosDFe::SomenteDigitos(NFe.infNFe.ID);
}

// A column of the item table: caption, share of the width, alignment.
struct Coluna
{
    QString rotulo;
    double fracao;
    Qt::Alignment alinhamento;
};

// One item's cell texts in column order, plus the row height measured from the tallest wrapped
// cell.
struct LinhaItem
{
    QStringList textos;
    double altura = 0;
};

class MontadorDANFE
{
public:
    // N and C are held by reference, so the note and settings must outlive executar; Montar's
    // arguments do. The logo is read once here and reused on every page.
    MontadorDANFE(const TNFe& NFe, const TConfigDANFE& c, bool cancelada)
        : N(NFe), C(c), FCancelada(cancelada), FLogo(LerLogo(c.Logo))
    {
        ReportPageSetup pagina;
        pagina.size = QPageSize::A4;
        pagina.orientation = c.Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait;
        pagina.marginsMm = QMarginsF(c.MargemEsquerda, c.MargemSuperior, c.MargemDireita, c.MargemInferior);
        FDoc = ReportDocument(QStringLiteral("DANFE ") + ChaveDoDocumento(NFe), pagina);
        // All later drawing works in this content rect, inside the margins: X and W for the width,
        // FTopo and FBase for the top and bottom.
        const QRectF area = pagina.contentRect();
        X = area.left();
        W = area.width();
        FTopo = area.top();
        FBase = area.bottom();
        FChave = ChaveDoDocumento(NFe);
        // The key's bars are computed once and drawn again in every page header.
        FBarras = ModulosCode128(FChave);
        // Issued in contingency on a security form (tpEmis 2, 5) without an authorisation: the
        // contingency data's 36 digits, printed and barcoded under the key.
        if ((NFe.Ide.tpEmis == TFisTipoEmissao::teContingencia || NFe.Ide.tpEmis == TFisTipoEmissao::teFSDA)
            && NFe.procNFe.nProt.trimmed().isEmpty()) {
            FDadosContingencia = TFisNFe::GerarChaveContingencia(NFe);
            FBarrasContingencia = ModulosCode128(FDadosContingencia);
        }
    }

    ReportDocument executar()
    {
        montarColunas();
        const QList<LinhaItem> linhas = linhasItens();

        // First page.
        double y = FTopo;
        TPaginaDANFe p = novaPagina();
        // base is the lowest y the first page's table may reach. The footer, a bottom stub and the
        // final blocks are taken from it in turn. For example, FBase 800, footer 10 and bottom
        // stub give 800 - 10 - 54 = 736, and the final blocks without ISSQN (84) leave 652.
        double base = FBase - AlturaRodape();
        // A stub at the top pushes every block down by its height plus 4. A stub at the bottom
        // shortens the table's space instead.
        if (C.PosCanhoto == TPosCanhoto::prCabecalho)
            y = canhoto(p, y) + 4;
        else
            base -= AlturaCanhoto + 4;
        y = cabecalho(p, y);
        y = marcas(p, y);
        y = destinatario(p, y);
        y = faturas(p, y);
        y = impostos(p, y);
        y = transporte(p, y);
        // Subtracted before drawing, so the additional-data box sits just above the stub or footer
        // and the table stops at its top.
        base -= alturaFinal();
        finalPrimeiraPagina(p, base);
        if (C.PosCanhoto == TPosCanhoto::prRodape)
            canhoto(p, FBase - AlturaRodape() - AlturaCanhoto);
        rodape(p);

        int i = 0;
        // The table starts where the transport block ended.
        i = tabela(p, y, base, linhas, i);
        // Continuation pages repeat the header and marks but not the recipient, taxes, transport
        // or stub. Their table runs down to the footer.
        while (i < linhas.size()) {
            TPaginaDANFe q = novaPagina();
            double yy = cabecalho(q, FTopo);
            yy = marcas(q, yy);
            rodape(q);
            i = tabela(q, yy, FBase - AlturaRodape(), linhas, i);
        }
        // "FOLHA n/m" once the page count is known.
        for (int pg = 0; pg < FDoc.pageCount(); ++pg)
            TPaginaDANFe(FDoc, pg).Texto(FFolhas.at(pg), QStringLiteral("FOLHA %1/%2").arg(pg + 1).arg(FDoc.pageCount()),
                                         TPaginaDANFe::Fonte(7, true), Qt::AlignHCenter | Qt::AlignTop);
        return FDoc;
    }

private:
    static constexpr double AlturaCanhoto = 50;
    static constexpr double AlturaCabecalho = 130;

    // When both Sistema and Site are empty, no footer space is reserved at all.
    double AlturaRodape() const { return (C.Sistema.isEmpty() && C.Site.isEmpty()) ? 0 : 10; }

    TPaginaDANFe novaPagina()
    {
        FDoc.addPage();
        return TPaginaDANFe(FDoc, FDoc.pageCount() - 1);
    }

    // Maps fractions of the content width to page coordinates. With X = 20 and W = 500, R(0.56, y,
    // 0.44) starts at 300 and is 220 wide.
    QRectF R(double fx, double y, double fw, double h = AlturaCampo) const { return QRectF(X + fx * W, y, fw * W, h); }

    void secao(TPaginaDANFe& p, double y, const QString& titulo)
    {
        p.Texto(QRectF(X, y + 1, W, AlturaSecao), titulo, TPaginaDANFe::Fonte(6, true));
    }

    // Fields in one row, each (caption, value, share, alignment).
    struct F
    {
        QString rotulo;
        QString valor;
        double fracao;
        Qt::Alignment alinhamento = Qt::AlignLeft;
    };

    // Each field starts where the previous one ended. Every row built in this class has fractions
    // summing to 1, so it spans the full width.
    double linhaCampos(TPaginaDANFe& p, double y, const QList<F>& campos, double pontos = 8)
    {
        double fx = 0;
        for (const F& f : campos) {
            p.Campo(R(fx, y, f.fracao), f.rotulo, f.valor, f.alinhamento, pontos);
            fx += f.fracao;
        }
        return y + AlturaCampo;
    }

    // The left 0.8 holds the receipt text above the date and signature fields, each half of the
    // stub's 50. The right 0.2 holds the number and series over the full height.
    double canhoto(TPaginaDANFe& p, double y)
    {
        const double h = AlturaCanhoto / 2;
        p.Caixa(R(0, y, 0.8, h));
        p.Texto(R(0, y + 1, 0.8, h - 2).adjusted(2, 0, -2, 0),
                QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA "
                               "INDICADA AO LADO. EMISSÃO: %2 VALOR TOTAL: R$ %3 DESTINATÁRIO: %4")
                    .arg(N.Emit.xNome.trimmed(), DataHora(N.Ide.dEmi, QStringLiteral("dd/MM/yyyy")),
                         Valor(N.Total.ICMSTot.vNF), N.Dest.xNome.trimmed()),
                TPaginaDANFe::Fonte(5.5), Qt::AlignLeft | Qt::AlignTop, true);
        p.Campo(R(0, y + h, 0.2, h), QStringLiteral("DATA DE RECEBIMENTO"), {});
        p.Campo(R(0.2, y + h, 0.6, h), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), {});
        p.Caixa(R(0.8, y, 0.2, AlturaCanhoto));
        p.Texto(R(0.8, y + 4, 0.2, 40),
                QStringLiteral("NF-e\nNº %1\nSérie %2").arg(Numero9(N.Ide.nNF)).arg(N.Ide.serie),
                TPaginaDANFe::Fonte(8, true), Qt::AlignHCenter | Qt::AlignTop);
        return y + AlturaCanhoto;
    }

    // Three columns of AlturaCabecalho height: issuer 0.4, DANFE box 0.16, barcode and key 0.44.
    // Two field rows follow, and the returned y is below them.
    double cabecalho(TPaginaDANFe& p, double y)
    {
        const double h = AlturaCabecalho;
        // Issuer, with the logo above its name.
        p.Caixa(R(0, y, 0.4, h));
        double yi = y + 3;
        // A logo takes 45 of the issuer column's height and pushes the name and address down.
        if (!FLogo.isNull()) {
            p.Imagem(R(0, yi, 0.4, 42).adjusted(4, 0, -4, 0), FLogo);
            yi += 45;
        }
        const auto& e = N.Emit;
        // Texto returns the height the wrapped name actually used, so the address follows a one-
        // or two-line name directly.
        yi += p.Texto(R(0, yi, 0.4, 30).adjusted(4, 0, -4, 0), e.xNome.trimmed(), TPaginaDANFe::Fonte(9, true),
                      Qt::AlignHCenter | Qt::AlignTop, true);
        const auto& end = e.EnderEmit;
        const QString endereco =
            Juntar({Juntar({end.xLgr, end.nro, end.xCpl}, QStringLiteral(", ")), end.xBairro,
                    Juntar({Cep(end.CEP), end.xMun, end.UF}, QStringLiteral(" - ")),
                    end.fone.trimmed().isEmpty() ? QString() : QStringLiteral("Fone: ") + end.fone.trimmed()},
                   QStringLiteral("\n"));
        // The address takes whatever height is left, down to 4 above the column's bottom.
        p.Texto(R(0, yi + 2, 0.4, y + h - yi - 4).adjusted(4, 0, -4, 0), endereco, TPaginaDANFe::Fonte(7),
                Qt::AlignHCenter | Qt::AlignTop, true);

        // DANFE, entry or exit, number, series, sheet.
        p.Caixa(R(0.4, y, 0.16, h));
        double yd = y + 4;
        yd += p.Texto(R(0.4, yd, 0.16, 20), QStringLiteral("DANFE"), TPaginaDANFe::Fonte(13, true), Qt::AlignHCenter);
        yd += p.Texto(R(0.4, yd, 0.16, 24).adjusted(3, 0, -3, 0),
                      QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica"), TPaginaDANFe::Fonte(6.5),
                      Qt::AlignHCenter);
        p.Texto(R(0.4, yd + 4, 0.11, 22).adjusted(6, 0, 0, 0), QStringLiteral("0 - ENTRADA\n1 - SAÍDA"),
                TPaginaDANFe::Fonte(6.5));
        // A zero-width rect widened by 16 gives a 16 × 16 box at 0.51 of W for the 0 or 1 digit.
        const QRectF caixaTipo = R(0.51, yd + 5, 0, 16).adjusted(0, 0, 16, 0);
        p.Caixa(caixaTipo);
        p.Texto(caixaTipo, N.Ide.tpNF == TTipoNFe::tnSaida ? QStringLiteral("1") : QStringLiteral("0"),
                TPaginaDANFe::Fonte(10, true), Qt::AlignCenter);
        yd += 30;
        yd += p.Texto(R(0.4, yd, 0.16, 14), QStringLiteral("Nº ") + Numero9(N.Ide.nNF), TPaginaDANFe::Fonte(8, true),
                      Qt::AlignHCenter);
        yd += p.Texto(R(0.4, yd, 0.16, 14), QStringLiteral("SÉRIE %1").arg(N.Ide.serie), TPaginaDANFe::Fonte(8, true),
                      Qt::AlignHCenter);
        // This page's FOLHA position; executar fills it in once the page count is known.
        FFolhas << R(0.4, yd, 0.16, 14);

        // Barcode, key and consultation text.
        p.Caixa(R(0.56, y, 0.44, 46));
        // Bars of about 0,3 mm a module, centred, with a quiet zone of at least ten modules.
        const double disponivel = 0.44 * W;
        // The module width is capped at 1.1 and shrinks so the bars plus 20 quiet modules fit.
        // With a 220-wide box and 190 modules, 220 / 210 ≈ 1.048, so the bars take about 199 and
        // are centred.
        const double modulo = std::min(1.1, disponivel / (FBarras.size() + 20.0));
        const double largura = modulo * FBarras.size();
        const QRectF barras(X + 0.56 * W + (disponivel - largura) / 2, y + 5, largura, 36);
        // The bars are copied into the lambda, so the drawing owns its data and does not depend on
        // this builder once executar returns.
        const QVector<bool> modulos = FBarras;
        p.Desenho(barras, [modulos](QPainter& pintor, const QRectF& area) { DesenharCode128(pintor, area, modulos); });
        p.Campo(R(0.56, y + 46, 0.44, 24), QStringLiteral("CHAVE DE ACESSO"), FormatarChaveAcesso(FChave),
                Qt::AlignHCenter, 8, true);
        p.Caixa(R(0.56, y + 70, 0.44, h - 70));
        // Contingency data replace the consultation text with a second barcode, sized the same way
        // and at least 10 high.
        if (!FBarrasContingencia.isEmpty()) {
            const double moduloContingencia = std::min(1.1, disponivel / (FBarrasContingencia.size() + 20.0));
            const double larguraContingencia = moduloContingencia * FBarrasContingencia.size();
            const QRectF area(X + 0.56 * W + (disponivel - larguraContingencia) / 2, y + 74, larguraContingencia,
                              std::max(10.0, h - 78));
            const QVector<bool> dados = FBarrasContingencia;
            p.Desenho(area, [dados](QPainter& pintor, const QRectF& r) { DesenharCode128(pintor, r, dados); });
        } else {
            p.Texto(R(0.56, y + 76, 0.44, h - 80).adjusted(6, 0, -6, 0),
                    QStringLiteral("Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                                   "ou no site da Sefaz Autorizadora"),
                    TPaginaDANFe::Fonte(7.5), Qt::AlignHCenter | Qt::AlignTop, true);
        }

        double yy = y + h;
        QString protocolo;
        QString rotuloProtocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        // Order of choice: the authorisation in the XML, then the printer's text, then the
        // contingency data under DADOS DA NF-E, then a plain contingency notice for any other
        // non-normal emission. A normal, unauthorised note with none of these prints an empty
        // field.
        if (!N.procNFe.nProt.trimmed().isEmpty())
            protocolo = Juntar({N.procNFe.nProt, DataHora(N.procNFe.dhRecbto)}, QStringLiteral(" - "));
        else if (!C.ProtocoloNFe.trimmed().isEmpty())
            protocolo = C.ProtocoloNFe.trimmed();
        else if (!FDadosContingencia.isEmpty()) {
            rotuloProtocolo = QStringLiteral("DADOS DA NF-E");
            protocolo = FormatarChaveAcesso(FDadosContingencia);
        } else if (N.Ide.tpEmis != TFisTipoEmissao::teNormal) {
            rotuloProtocolo = QStringLiteral("DADOS DA NF-E");
            protocolo = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        }
        yy = linhaCampos(p, yy,
                         {{QStringLiteral("NATUREZA DA OPERAÇÃO"), N.Ide.natOp.trimmed(), 0.56},
                          {rotuloProtocolo, protocolo, 0.44, Qt::AlignHCenter}});
        yy = linhaCampos(p, yy,
                         {{QStringLiteral("INSCRIÇÃO ESTADUAL"), e.IE.trimmed(), 0.33},
                          {QStringLiteral("INSC. ESTADUAL DO SUBST. TRIB."), e.IEST.trimmed(), 0.33},
                          {QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(e.CNPJCPF), 0.34}});
        return yy;
    }

    double marcas(TPaginaDANFe& p, double y)
    {
        QStringList textos;
        if (N.Ide.tpAmb == TFisTipoAmbiente::taHomologacao)
            textos << QStringLiteral("SEM VALOR FISCAL");
        if (FCancelada)
            textos << QStringLiteral("CANCELADA");
        if (N.Ide.tpEmis != TFisTipoEmissao::teNormal && N.procNFe.nProt.trimmed().isEmpty())
            textos << QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS");
        // Marks stack in dark red, each advancing y by its wrapped height plus 2. Texts over 20
        // characters use 9 points; short ones use 14.
        for (const QString& t : textos)
            y += p.Texto(QRectF(X, y + 2, W, 20), t, TPaginaDANFe::Fonte(t.size() > 20 ? 9 : 14, true),
                         Qt::AlignHCenter | Qt::AlignTop, true, QColor(150, 0, 0)) + 2;
        return y;
    }

    double destinatario(TPaginaDANFe& p, double y)
    {
        secao(p, y, QStringLiteral("DESTINATÁRIO / REMETENTE"));
        y += AlturaSecao;
        const auto& d = N.Dest;
        const auto& end = d.EnderDest;
        // A recipient with no CNPJ/CPF shows idEstrangeiro instead.
        const QString documento = d.CNPJCPF.trimmed().isEmpty() ? d.idEstrangeiro.trimmed() : FormatarCNPJCPFDANFe(d.CNPJCPF);
        y = linhaCampos(p, y,
                        {{QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome.trimmed(), 0.58},
                         {QStringLiteral("CNPJ / CPF"), documento, 0.24, Qt::AlignHCenter},
                         {QStringLiteral("DATA DA EMISSÃO"), DataHora(N.Ide.dEmi, QStringLiteral("dd/MM/yyyy")), 0.18,
                          Qt::AlignHCenter}});
        y = linhaCampos(p, y,
                        {{QStringLiteral("ENDEREÇO"), Juntar({end.xLgr, end.nro, end.xCpl}, QStringLiteral(", ")), 0.46},
                         {QStringLiteral("BAIRRO / DISTRITO"), end.xBairro.trimmed(), 0.24},
                         {QStringLiteral("CEP"), Cep(end.CEP), 0.12, Qt::AlignHCenter},
                         {QStringLiteral("DATA DA SAÍDA / ENTRADA"), DataHora(N.Ide.dSaiEnt, QStringLiteral("dd/MM/yyyy")),
                          0.18, Qt::AlignHCenter}});
        y = linhaCampos(p, y,
                        {{QStringLiteral("MUNICÍPIO"), end.xMun.trimmed(), 0.40},
                         {QStringLiteral("FONE / FAX"), end.fone.trimmed(), 0.20},
                         {QStringLiteral("UF"), end.UF.trimmed(), 0.06, Qt::AlignHCenter},
                         {QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE.trimmed(), 0.16},
                         {QStringLiteral("HORA DA SAÍDA / ENTRADA"),
                          DataHora(N.Ide.dSaiEnt.isNull() ? N.Ide.hSaiEnt : N.Ide.dSaiEnt, QStringLiteral("HH:mm:ss")),
                          0.18, Qt::AlignHCenter}});
        return y;
    }

    double faturas(TPaginaDANFe& p, double y)
    {
        const auto& dups = N.Cobr.Dup;
        // With no duplicates and no invoice number, the whole section is skipped and y comes back
        // unchanged.
        if (dups.Count() == 0 && N.Cobr.Fat.nFat.trimmed().isEmpty())
            return y;
        secao(p, y, QStringLiteral("FATURA / DUPLICATAS"));
        y += AlturaSecao;
        // An invoice without duplicates prints one full-width line of its values.
        if (dups.Count() == 0) {
            return linhaCampos(p, y,
                               {{QStringLiteral("FATURA"),
                                 QStringLiteral("Nº %1  Valor original: R$ %2  Desconto: R$ %3  Valor líquido: R$ %4")
                                     .arg(N.Cobr.Fat.nFat.trimmed(), Valor(N.Cobr.Fat.vOrig), Valor(N.Cobr.Fat.vDesc),
                                          Valor(N.Cobr.Fat.vLiq)),
                                 1.0}});
        }
        // Duplicates go in boxes 34 high, 6 per row in portrait and 8 in landscape. Ten duplicates
        // in portrait fill rows of 6 and 4, and y grows by 68.
        const int porLinha = C.Paisagem ? 8 : 6;
        for (int i = 0; i < dups.Count(); i += porLinha) {
            for (int j = i; j < std::min(i + porLinha, static_cast<int>(dups.Count())); ++j) {
                const QRectF r = R(double(j - i) / porLinha, y, 1.0 / porLinha, 34);
                p.Caixa(r);
                p.Texto(r.adjusted(2, 2, -2, -2),
                        QStringLiteral("Nº %1\nVenc. %2\nR$ %3")
                            .arg(dups[j].nDup.trimmed(), DataHora(dups[j].dVenc, QStringLiteral("dd/MM/yyyy")),
                                 Valor(dups[j].vDup)),
                        TPaginaDANFe::Fonte(6.5));
            }
            y += 34;
        }
        return y;
    }

    double impostos(TPaginaDANFe& p, double y)
    {
        secao(p, y, QStringLiteral("CÁLCULO DO IMPOSTO"));
        y += AlturaSecao;
        const auto& t = N.Total.ICMSTot;
        const Qt::Alignment d = Qt::AlignRight;
        y = linhaCampos(p, y,
                        {{QStringLiteral("BASE DE CÁLC. DO ICMS"), Valor(t.vBC), 1.0 / 7, d},
                         {QStringLiteral("VALOR DO ICMS"), Valor(t.vICMS), 1.0 / 7, d},
                         {QStringLiteral("BASE DE CÁLC. ICMS S.T."), Valor(t.vBCST), 1.0 / 7, d},
                         {QStringLiteral("VALOR DO ICMS SUBST."), Valor(t.vST), 1.0 / 7, d},
                         {QStringLiteral("V. IMP. IMPORTAÇÃO"), Valor(t.vII), 1.0 / 7, d},
                         {QStringLiteral("V. TOT. TRIB."), Valor(t.vTotTrib), 1.0 / 7, d},
                         {QStringLiteral("V. TOTAL PRODUTOS"), Valor(t.vProd), 1.0 / 7, d}});
        QList<F> segunda{{QStringLiteral("VALOR DO FRETE"), Valor(t.vFrete), 1.0 / 7, d},
                         {QStringLiteral("VALOR DO SEGURO"), Valor(t.vSeg), 1.0 / 7, d},
                         {QStringLiteral("DESCONTO"), Valor(t.vDesc), 1.0 / 7, d},
                         {QStringLiteral("OUTRAS DESPESAS"), Valor(t.vOutro), 1.0 / 7, d},
                         {QStringLiteral("VALOR TOTAL IPI"), Valor(t.vIPI), 1.0 / 7, d},
                         {QStringLiteral("V. TOTAL DA NOTA"), Valor(t.vNF), 1.0 / 7, d}};
        // With the net total, the row has seven equal cells, with the net value placed before the
        // note total. Without it, the note total widens to 2/7, so the row still spans the width.
        if (C.ImprimirTotalLiquido)
            segunda.insert(5, {QStringLiteral("V. TOTAL LÍQUIDO"), Valor(t.vProd - t.vDesc), 1.0 / 7, d});
        else
            segunda.last().fracao = 2.0 / 7;
        y = linhaCampos(p, y, segunda);

        const auto& r = N.Total.IBSCBSTot;
        // The IBS/CBS/IS row appears only when any of these totals is nonzero.
        if (r.vBCIBSCBS != 0 || r.gIBS.vIBS != 0 || r.gCBS.vCBS != 0 || N.Total.ISTot.vIS != 0 || N.Total.vNFTot != 0)
            y = linhaCampos(p, y,
                            {{QStringLiteral("BASE DE CÁLC. IBS/CBS"), ValorD(r.vBCIBSCBS), 0.2, d},
                             {QStringLiteral("VALOR DO IBS"), ValorD(r.gIBS.vIBS), 0.2, d},
                             {QStringLiteral("VALOR DA CBS"), ValorD(r.gCBS.vCBS), 0.2, d},
                             {QStringLiteral("VALOR DO IS"), ValorD(N.Total.ISTot.vIS), 0.2, d},
                             {QStringLiteral("V. TOTAL NF COM IBS/CBS/IS"), ValorD(N.Total.vNFTot), 0.2, d}});
        return y;
    }

    double transporte(TPaginaDANFe& p, double y)
    {
        secao(p, y, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
        y += AlturaSecao;
        const auto& t = N.Transp;
        const auto& tr = t.Transporta;
        y = linhaCampos(p, y,
                        {{QStringLiteral("NOME / RAZÃO SOCIAL"), tr.xNome.trimmed(), 0.30},
                         {QStringLiteral("FRETE POR CONTA"), ModalidadeFrete(t.modFrete), 0.17},
                         {QStringLiteral("CÓDIGO ANTT"), t.veicTransp.RNTC.trimmed(), 0.11},
                         {QStringLiteral("PLACA DO VEÍCULO"), t.veicTransp.placa.trimmed(), 0.11},
                         {QStringLiteral("UF"), t.veicTransp.UF.trimmed(), 0.05, Qt::AlignHCenter},
                         {QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(tr.CNPJCPF), 0.26}});
        y = linhaCampos(p, y,
                        {{QStringLiteral("ENDEREÇO"), tr.xEnder.trimmed(), 0.45},
                         {QStringLiteral("MUNICÍPIO"), tr.xMun.trimmed(), 0.30},
                         {QStringLiteral("UF"), tr.UF.trimmed(), 0.05, Qt::AlignHCenter},
                         {QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.IE.trimmed(), 0.20}});
        int qVol = 0;
        QString esp, marca, nVol;
        Currency pesoB, pesoL;
        // Quantities and weights are summed over all volumes. Species, brand and numbering come
        // from the first volume where each is non-empty: volumes with esp "" and "CAIXA" print
        // CAIXA.
        for (int i = 0; i < t.Vol.Count(); ++i) {
            const auto& v = t.Vol[i];
            qVol += v.qVol;
            pesoB = pesoB + v.pesoB;
            pesoL = pesoL + v.pesoL;
            if (esp.isEmpty())
                esp = v.esp.trimmed();
            if (marca.isEmpty())
                marca = v.marca.trimmed();
            if (nVol.isEmpty())
                nVol = v.nVol.trimmed();
        }
        // Without volumes, the numeric cells print empty rather than 0.
        const bool temVolume = t.Vol.Count() > 0;
        y = linhaCampos(p, y,
                        {{QStringLiteral("QUANTIDADE"), temVolume ? QString::number(qVol) : QString(), 0.10, Qt::AlignRight},
                         {QStringLiteral("ESPÉCIE"), esp, 0.18},
                         {QStringLiteral("MARCA"), marca, 0.18},
                         {QStringLiteral("NUMERAÇÃO"), nVol, 0.18},
                         {QStringLiteral("PESO BRUTO"), temVolume ? pesoB.toText(3) : QString(), 0.18, Qt::AlignRight},
                         {QStringLiteral("PESO LÍQUIDO"), temVolume ? pesoL.toText(3) : QString(), 0.18, Qt::AlignRight}});
        return y;
    }

    void montarColunas()
    {
        // Simples Nacional and MEI issuers get CSOSN instead of CST, both in the caption and in
        // each item's code.
        const bool simples = N.Emit.CRT == TnfCRT::crtSimplesNacional || N.Emit.CRT == TnfCRT::crtMEI;
        // The description narrows by exactly the 0.05 the V. TRIB. column adds, so the table's
        // total width is the same either way.
        const double descricao = C.ImprimirTributosItem ? 0.175 : 0.225;
        FColunas = {{QStringLiteral("CÓDIGO"), 0.09, Qt::AlignLeft},
                    {QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), descricao, Qt::AlignLeft},
                    {QStringLiteral("NCM/SH"), 0.07, Qt::AlignHCenter},
                    {simples ? QStringLiteral("CSOSN") : QStringLiteral("O/CST"), 0.04, Qt::AlignHCenter},
                    {QStringLiteral("CFOP"), 0.045, Qt::AlignHCenter},
                    {QStringLiteral("UN"), 0.04, Qt::AlignHCenter},
                    {QStringLiteral("QUANT."), 0.07, Qt::AlignRight},
                    {QStringLiteral("VALOR UNIT."), 0.075, Qt::AlignRight},
                    {QStringLiteral("VALOR TOTAL"), 0.075, Qt::AlignRight},
                    {QStringLiteral("B.CÁLC ICMS"), 0.07, Qt::AlignRight},
                    {QStringLiteral("VALOR ICMS"), 0.06, Qt::AlignRight},
                    {QStringLiteral("VALOR IPI"), 0.055, Qt::AlignRight},
                    {QStringLiteral("ALÍQ. ICMS"), 0.04, Qt::AlignRight},
                    {QStringLiteral("ALÍQ. IPI"), 0.04, Qt::AlignRight}};
        if (C.ImprimirTributosItem)
            FColunas.append({QStringLiteral("V. TRIB."), 0.05, Qt::AlignRight});
        // linhasItens reads this flag, so montarColunas must run first, as executar does.
        FSimples = simples;
    }

    QList<LinhaItem> linhasItens() const
    {
        QList<LinhaItem> linhas;
        const ReportFont fonte = TPaginaDANFe::Fonte(6.5);
        const double hl = TPaginaDANFe::AlturaLinha(fonte);
        for (int i = 0; i < N.Det.Count(); ++i) {
            const auto& det = N.Det[i];
            const auto& prod = det.Prod;
            const auto& icms = det.Imposto.ICMS;
            const auto& ipi = det.Imposto.IPI;
            // The origin digit followed by the CST or CSOSN code.
            const QString cst = FSimples ? OrigToStr(icms.orig) + CSOSNIcmsToStr(icms.CSOSN)
                                         : OrigToStr(icms.orig) + CSTIcmsToStr(icms.CST);
            QString descricao = prod.xProd.trimmed();
            if (!det.infAdProd.trimmed().isEmpty())
                descricao += QLatin1Char('\n') + det.infAdProd.trimmed();
            LinhaItem l;
            l.textos = {prod.cProd.trimmed(),
                        descricao,
                        prod.NCM.trimmed(),
                        cst,
                        prod.CFOP.trimmed(),
                        prod.uCom.trimmed(),
                        LayoutDANFE::FormatarMascara(prod.qCom, C.MascaraQuantidade, C.CasasQuantidade),
                        LayoutDANFE::FormatarMascara(Currency::fromDouble(prod.vUnCom), C.MascaraValorUnitario,
                                                     C.CasasValorUnitario),
                        Valor(prod.vProd),
                        Valor(icms.vBC),
                        Valor(icms.vICMS),
                        Valor(ipi.vIPI),
                        ValorDANFe(icms.pICMS, C.CasasAliquota),
                        ValorDANFe(ipi.pIPI, C.CasasAliquota)};
            if (C.ImprimirTributosItem)
                l.textos << Valor(det.Imposto.vTotTrib);
            // The row height comes from the column whose text wraps into the most lines at its
            // width less 4. A description wrapping to 3 lines gives 3 × line height + 3.
            int maxLinhas = 1;
            for (int c = 0; c < FColunas.size(); ++c)
                maxLinhas = std::max<int>(maxLinhas,
                                          TPaginaDANFe::Quebrar(l.textos[c], fonte, FColunas[c].fracao * W - 4).size());
            l.altura = maxLinhas * hl + 3;
            linhas << l;
        }
        return linhas;
    }

    // The items from `inicio` that fit between y and base; returns the next item.
    int tabela(TPaginaDANFe& p, double y, double base, const QList<LinhaItem>& linhas, int inicio)
    {
        // Every page's table repeats the section title and the 16-high caption row.
        secao(p, y, QStringLiteral("DADOS DO PRODUTO / SERVIÇO"));
        y += AlturaSecao;
        const double topo = y;
        const double hc = 16;
        double fx = 0;
        for (const Coluna& c : FColunas) {
            p.Caixa(R(fx, y, c.fracao, hc));
            p.Texto(R(fx, y, c.fracao, hc).adjusted(1, 1, -1, -1), c.rotulo, TPaginaDANFe::Fonte(5, true),
                    Qt::AlignCenter, true);
            fx += c.fracao;
        }
        y += hc;
        const ReportFont fonte = TPaginaDANFe::Fonte(6.5);
        int i = inicio;
        // The first row on a page is placed even when it doesn't fit, so a row taller than the
        // space still advances i and the page loop in executar ends.
        while (i < linhas.size() && (y + linhas[i].altura <= base || i == inicio)) {
            fx = 0;
            for (int c = 0; c < FColunas.size(); ++c) {
                p.Texto(R(fx, y + 1, FColunas[c].fracao, linhas[i].altura).adjusted(2, 0, -2, 0), linhas[i].textos[c],
                        fonte, FColunas[c].alinhamento | Qt::AlignTop);
                fx += FColunas[c].fracao;
            }
            y += linhas[i].altura;
            // A thin rule under each row separates the items.
            p.Linha(QPointF(X, y), QPointF(X + W, y), 0.2);
            ++i;
        }
        // Frame and column rules down to the table's end.
        const double fim = i < linhas.size() ? base : std::max(y, base);
        p.Caixa(QRectF(X, topo, W, fim - topo));
        fx = 0;
        // The column rules start below the caption row, which already has its own boxes.
        for (int c = 0; c + 1 < FColunas.size(); ++c) {
            fx += FColunas[c].fracao;
            p.Linha(QPointF(X + fx * W, topo + hc), QPointF(X + fx * W, fim), 0.4);
        }
        return i;
    }

    // The ISSQN block appears only when the services total or the ISS total is nonzero.
    bool temISSQN() const { return N.Total.ISSQNtot.vServ != Currency() || N.Total.ISSQNtot.vISS != Currency(); }

    // Must match what finalPrimeiraPagina draws: the 4 gap, the optional ISSQN title and row, the
    // additional-data title and the 70-high box. That is 84 without ISSQN and 116 with it.
    double alturaFinal() const { return (temISSQN() ? AlturaSecao + AlturaCampo : 0) + AlturaSecao + 70 + 4; }

    void finalPrimeiraPagina(TPaginaDANFe& p, double y)
    {
        y += 4;
        if (temISSQN()) {
            secao(p, y, QStringLiteral("CÁLCULO DO ISSQN"));
            y += AlturaSecao;
            const auto& s = N.Total.ISSQNtot;
            y = linhaCampos(p, y,
                            {{QStringLiteral("INSCRIÇÃO MUNICIPAL"), N.Emit.IM.trimmed(), 0.25},
                             {QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), Valor(s.vServ), 0.25, Qt::AlignRight},
                             {QStringLiteral("BASE DE CÁLCULO DO ISSQN"), Valor(s.vBC), 0.25, Qt::AlignRight},
                             {QStringLiteral("VALOR DO ISSQN"), Valor(s.vISS), 0.25, Qt::AlignRight}});
        }
        secao(p, y, QStringLiteral("DADOS ADICIONAIS"));
        y += AlturaSecao;
        const double h = 70;
        p.Caixa(R(0, y, 0.65, h));
        p.Texto(R(0, y + 1, 0.65, 8).adjusted(2, 0, -2, 0), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
                TPaginaDANFe::Fonte(5));
        // The tax authority's text comes first, then the issuer's complement; blank ones are left
        // out.
        QStringList complementares;
        if (!N.InfAdic.infAdFisco.trimmed().isEmpty())
            complementares << N.InfAdic.infAdFisco.trimmed();
        if (!N.InfAdic.infCpl.trimmed().isEmpty())
            complementares << N.InfAdic.infCpl.trimmed();
        p.Texto(R(0, y + 9, 0.65, h - 10).adjusted(2, 0, -2, 0), complementares.join(QStringLiteral("\n")),
                TPaginaDANFe::Fonte(6.5), Qt::AlignLeft | Qt::AlignTop, true);
        p.Caixa(R(0.65, y, 0.35, h));
        p.Texto(R(0.65, y + 1, 0.35, 8).adjusted(2, 0, -2, 0), QStringLiteral("RESERVADO AO FISCO"),
                TPaginaDANFe::Fonte(5));
    }

    void rodape(TPaginaDANFe& p)
    {
        // With no footer height, no footer is drawn.
        if (AlturaRodape() <= 0)
            return;
        p.Texto(QRectF(X, FBase - AlturaRodape() + 1, W, AlturaRodape()),
                Juntar({C.Sistema, C.Site}, QStringLiteral(" - ")), TPaginaDANFe::Fonte(5.5),
                Qt::AlignRight | Qt::AlignTop);
    }

    const TNFe& N;
    const TConfigDANFE& C;
    bool FCancelada;
    QImage FLogo;
    ReportDocument FDoc;
    double X = 0;
    double W = 0;
    double FTopo = 0;
    double FBase = 0;
    QString FChave;
    QVector<bool> FBarras;
    QString FDadosContingencia; // empty unless issued on a security form without authorisation
    QVector<bool> FBarrasContingencia;
    // Where each page's "FOLHA n/m" goes.
    QList<QRectF> FFolhas;
    QList<Coluna> FColunas;
    bool FSimples = false;
};

// A4 with the DANFE margins. Orientation is not set here, so Paisagem does not affect the event
// and voiding pages.
ReportPageSetup PaginaA4(const TConfigDANFE& c)
{
    ReportPageSetup pagina;
    pagina.size = QPageSize::A4;
    pagina.marginsMm = QMarginsF(c.MargemEsquerda, c.MargemSuperior, c.MargemDireita, c.MargemInferior);
    return pagina;
}

// A printout of fields one under the other in framed rows.
class Formulario
{
public:
    // Each Formulario adds its own page to the shared document and draws only on the last page, so
    // one per event gives one page per event. Y only grows and no page break is made.
    Formulario(ReportDocument& doc, const ReportPageSetup& pagina) : FDoc(doc)
    {
        FDoc.addPage();
        const QRectF area = pagina.contentRect();
        X = area.left();
        W = area.width();
        Y = area.top();
    }

    TPaginaDANFe pagina() { return TPaginaDANFe(FDoc, FDoc.pageCount() - 1); }

    void titulo(const QString& texto)
    {
        TPaginaDANFe p = pagina();
        // Advances by the title's wrapped height plus 6, so a second title stacks under the first.
        Y += p.Texto(QRectF(X, Y, W, 40), texto, TPaginaDANFe::Fonte(13, true), Qt::AlignHCenter) + 6;
    }

    // Equal-width fields across one row: four fields each take a quarter of W.
    void campos(const QList<std::pair<QString, QString>>& lista)
    {
        TPaginaDANFe p = pagina();
        const double f = 1.0 / lista.size();
        for (int i = 0; i < lista.size(); ++i)
            p.Campo(QRectF(X + i * f * W, Y, f * W, AlturaCampo), lista[i].first, lista[i].second);
        Y += AlturaCampo;
    }

    void bloco(const QString& rotulo, const QString& texto, double pontos = 8)
    {
        TPaginaDANFe p = pagina();
        const ReportFont fonte = TPaginaDANFe::Fonte(pontos);
        // The box grows with the wrapped text: 10 for the caption, plus lines × line height, plus
        // 4, and never less than AlturaCampo.
        const double h = std::max(AlturaCampo, 10 + TPaginaDANFe::Quebrar(texto, fonte, W - 6).size()
                                                       * TPaginaDANFe::AlturaLinha(fonte) + 4);
        p.Caixa(QRectF(X, Y, W, h));
        p.Texto(QRectF(X + 2, Y + 1, W - 4, 8), rotulo, TPaginaDANFe::Fonte(5));
        p.Texto(QRectF(X + 3, Y + 10, W - 6, h - 10), texto, fonte);
        Y += h;
    }

    void barras(const QString& chave)
    {
        TPaginaDANFe p = pagina();
        const QVector<bool> modulos = ModulosCode128(chave);
        p.Caixa(QRectF(X, Y, W, 70));
        // A fixed 1.1 module width here, unlike the DANFE header, which shrinks it to fit.
        const double largura = 1.1 * modulos.size();
        p.Desenho(QRectF(X + (W - largura) / 2, Y + 6, largura, 36),
                  [modulos](QPainter& pintor, const QRectF& area) { DesenharCode128(pintor, area, modulos); });
        p.Texto(QRectF(X, Y + 48, W, 16), FormatarChaveAcesso(chave), TPaginaDANFe::Fonte(9, true), Qt::AlignHCenter);
        Y += 70;
    }

    void espaco(double h) { Y += h; }

private:
    ReportDocument& FDoc;
    double X = 0;
    double W = 0;
    double Y = 0;
};

QString TituloEvento(TFisTipoEvento tipo)
{
    // The correction letter and the cancellation get their own titles; every other event type gets
    // the generic one.
    switch (tipo) {
    case TFisTipoEvento::teCCe: return QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    case TFisTipoEvento::teCancelamento: return QStringLiteral("CANCELAMENTO DE NF-e");
    default: return QStringLiteral("EVENTO DA NF-e");
    }
}

QString Ambiente(TFisTipoAmbiente a)
{
    // Anything other than homologation prints as production.
    return a == TFisTipoAmbiente::taHomologacao ? QStringLiteral("2 - Homologação") : QStringLiteral("1 - Produção");
}

} // namespace

namespace LayoutDANFE
{

QString FormatarMascara(Currency valor, const QString& mascara, int casas)
{
    // An empty mask uses the given places. Otherwise casas is ignored: places are the 0s and #s
    // after the first dot, capped at 4, and a comma anywhere passes true as toText's second
    // argument. For example, ",0.000" gives 3 places and "0.000000" gives 4.
    if (mascara.isEmpty())
        return valor.toText(casas);
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    int decimais = 0;
    if (ponto >= 0)
        for (qsizetype i = ponto + 1; i < mascara.size(); ++i)
            if (mascara[i] == QLatin1Char('0') || mascara[i] == QLatin1Char('#'))
                ++decimais;
    return valor.toText(std::min(decimais, 4), mascara.contains(QLatin1Char(',')));
}

ReportDocument Montar(const TNFe& NFe, const TConfigDANFE& config, bool cancelada)
{
    // Runs before any layout, so if it throws for the note, no printout is built.
    AutorizacaoDANFe::RecusarDenegada(NFe);
    return MontadorDANFE(NFe, config, cancelada).executar();
}

ReportDocument MontarEventos(const TEventoNFe& eventos, const TNFe* NFe, const TConfigDANFE& config)
{
    const ReportPageSetup pagina = PaginaA4(config);
    // The title comes from the first event's id. With no events, the loop adds no page and the
    // document is empty.
    const QString id = eventos.Evento.Count() > 0 ? eventos.Evento[0].InfEvento.id : QString();
    ReportDocument doc(QStringLiteral("Evento ") + DigitosDFe::SomenteDigitos(id), pagina);
    for (int i = 0; i < eventos.Evento.Count(); ++i) {
        const TInfEvento& ev = eventos.Evento[i].InfEvento;
        const TRetInfEvento& ret = eventos.Evento[i].RetInfEvento;
        Formulario f(doc, pagina);
        f.titulo(TituloEvento(ev.tpEvento));
        if (ev.tpAmb == TFisTipoAmbiente::taHomologacao)
            f.titulo(QStringLiteral("SEM VALOR FISCAL"));
        f.barras(DigitosDFe::SomenteDigitos(ev.chNFe));
        f.espaco(6);
        // With the note, the issuer's name and CNPJ/CPF; without it, only the CNPJ carried by the
        // event.
        if (NFe != nullptr)
            f.campos({{QStringLiteral("EMITENTE"), NFe->Emit.xNome.trimmed()},
                      {QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(NFe->Emit.CNPJCPF)}});
        else
            f.campos({{QStringLiteral("CNPJ / CPF DO EMITENTE"), FormatarCNPJCPFDANFe(ev.CNPJ)}});
        f.campos({{QStringLiteral("TIPO DO EVENTO"), ev.TipoEvento() + QStringLiteral(" - ") + ev.DescEvento()},
                  {QStringLiteral("SEQUÊNCIA"), QString::number(ev.nSeqEvento)},
                  {QStringLiteral("DATA E HORA DO EVENTO"), DataHora(ev.dhEvento)}});
        f.campos({{QStringLiteral("AMBIENTE"), Ambiente(ev.tpAmb)},
                  {QStringLiteral("PROTOCOLO"), ret.nProt.trimmed()},
                  {QStringLiteral("DATA E HORA DO REGISTRO"), DataHora(ret.dhRegEvento)},
                  {QStringLiteral("SITUAÇÃO"), ret.cStat > 0 ? QStringLiteral("%1 - %2").arg(ret.cStat).arg(ret.xMotivo) : QString()}});
        f.espaco(6);
        // Correction letters print the correction and its conditions of use. Other events print a
        // justification only when they have one, and cancellations add the note's protocol above
        // it.
        if (ev.tpEvento == TFisTipoEvento::teCCe) {
            f.bloco(QStringLiteral("CORREÇÃO"), ev.detEvento.xCorrecao.trimmed(), 9);
            f.espaco(4);
            f.bloco(QStringLiteral("CONDIÇÕES DE USO"), ev.detEvento.xCondUso().trimmed(), 7);
        } else if (!ev.detEvento.xJust.trimmed().isEmpty()) {
            if (ev.tpEvento == TFisTipoEvento::teCancelamento)
                f.campos({{QStringLiteral("PROTOCOLO DA NF-e"), ev.detEvento.nProt.trimmed()}});
            f.bloco(QStringLiteral("JUSTIFICATIVA"), ev.detEvento.xJust.trimmed(), 9);
        }
    }
    return doc;
}

ReportDocument MontarInutilizacao(const TinutNFe& inut, const TConfigDANFE& config)
{
    const ReportPageSetup pagina = PaginaA4(config);
    // Each value prefers the authority's reply and falls back to the request: the Id and CNPJ when
    // non-empty, the year and numbers when positive.
    const QString id = !inut.RetInutNFe.Id.isEmpty() ? inut.RetInutNFe.Id : inut.ID;
    ReportDocument doc(QStringLiteral("Inutilização ") + DigitosDFe::SomenteDigitos(id), pagina);
    Formulario f(doc, pagina);
    f.titulo(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e"));
    if (inut.tpAmb == TFisTipoAmbiente::taHomologacao)
        f.titulo(QStringLiteral("SEM VALOR FISCAL"));
    const TRetInutNFe& r = inut.RetInutNFe;
    const QString cnpj = !r.CNPJ.isEmpty() ? r.CNPJ : inut.CNPJ;
    const int ano = r.ano > 0 ? r.ano : inut.ano;
    // Model and series both depend on r.Modelo, so a reply that carries a model supplies its
    // series too, even when that series is zero.
    f.campos({{QStringLiteral("CNPJ"), FormatarCNPJCPFDANFe(DigitosDFe::SomenteDigitos(cnpj))},
              {QStringLiteral("MODELO"), QString::number(r.Modelo > 0 ? r.Modelo : inut.modelo)},
              {QStringLiteral("SÉRIE"), QString::number(r.Modelo > 0 ? r.Serie : inut.serie)},
              {QStringLiteral("ANO"), QString::number(ano)}});
    const int ini = r.nNFIni > 0 ? r.nNFIni : inut.nNFIni;
    const int fim = r.nNFFin > 0 ? r.nNFFin : inut.nNFFin;
    f.campos({{QStringLiteral("NUMERAÇÃO INICIAL"), QString::number(ini)},
              {QStringLiteral("NUMERAÇÃO FINAL"), QString::number(fim)},
              {QStringLiteral("AMBIENTE"), Ambiente(inut.tpAmb)}});
    f.campos({{QStringLiteral("PROTOCOLO"), r.nProt.trimmed()},
              {QStringLiteral("DATA E HORA DO REGISTRO"), DataHora(r.dhRecbto)},
              {QStringLiteral("SITUAÇÃO"), r.cStat > 0 ? QStringLiteral("%1 - %2").arg(r.cStat).arg(r.xMotivo) : QString()}});
    f.espaco(6);
    // The reply's justification when it has one, else the request's.
    f.bloco(QStringLiteral("JUSTIFICATIVA"), (!r.xJust.trimmed().isEmpty() ? r.xJust : inut.xJust).trimmed(), 9);
    return doc;
}

} // namespace LayoutDANFE
