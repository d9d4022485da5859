#include "fiscal/emissao/RegrasLocaisDFe.h"

#include <QRegularExpression>
#include <QStringList>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"

namespace RegrasLocaisDFe {

namespace {

// The field of the product form that decides what an item rule reads.
QString Campo(int codigo)
{
    switch (codigo) {
    case 383:
        return QStringLiteral("CSOSN");
    case 740:
    case 766:
        return QStringLiteral("CST ICMS");
    case 528:
        return QStringLiteral("Alíquota ICMS (e o CST ICMS)");
    case 725:
        return QStringLiteral("CFOP (dentro do estado)");
    case 777:
        return QStringLiteral("NCM");
    case 611:
    case 612:
    case 882:
    case 884:
    case 885:
    case 886:
    case 889:
        return QStringLiteral("Código de Barras");
    case 879:
    case 489:
        return QStringLiteral("Indicador de Escala (e o CNPJ do fabricante)");
    case 742:
        return QStringLiteral("CST IPI e Alíquota IPI");
    case 854:
        return QStringLiteral("Unidade");
    case 806:
        return QStringLiteral("CEST");
    case 328:
        return QStringLiteral("CFOP (ou troque o CFOP do item na página de itens do assistente)");
    default:
        return QStringLiteral("de tributação");
    }
}

} // namespace

QString Explicar(const QString& AErros, const TNFe& ANFe, bool AGuardado)
{
    static const QRegularExpression item(QStringLiteral("^(\\d+)-.*\\[nItem: (\\d+)\\]"));
    QStringList linhas;
    for (const QString& linha : AErros.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        linhas << linha;
        const QRegularExpressionMatch m = item.match(linha);
        if (!m.hasMatch())
            continue;
        const int nItem = m.captured(2).toInt();
        QString produto;
        for (int i = 0; i < ANFe.Det.Count(); ++i)
            if (ANFe.Det[i].Prod.nItem == nItem)
                produto = ANFe.Det[i].Prod.xProd.trimmed();
        const int codigo = m.captured(1).toInt();
        if (AGuardado) {
            // Issued and kept as written: neither the product's nor the customer's register
            // changes what it declares.
            linhas << QStringLiteral("  item %1 (%2): o documento foi emitido e guardado assim e não pode ser "
                                     "alterado; corrigir o cadastro vale só para os próximos documentos.")
                          .arg(nItem)
                          .arg(produto);
            continue;
        }
        if (codigo == 694) {
            // The destination state's share (DIFAL) needs that state's internal rate, which the
            // program does not hold: what the user can correct is who the recipient is.
            linhas << QStringLiteral("  item %1 (%2): a venda para consumidor final não contribuinte de outro estado "
                                     "leva a partilha do ICMS (DIFAL) do estado %3, e falta a alíquota interna desse "
                                     "estado, que o Zavo não tem. Se o cliente é contribuinte do ICMS, informe no "
                                     "cadastro do cliente a Inscrição Estadual e o campo \"Contribuinte ICMS\" (1 "
                                     "contribuinte, 2 isento); se não é, o Zavo não emite esta NF-e.")
                          .arg(nItem)
                          .arg(produto, ANFe.Dest.EnderDest.UF.trimmed());
            continue;
        }
        linhas << QStringLiteral("  item %1 (%2): corrija o campo %3 no cadastro do produto.")
                      .arg(nItem)
                      .arg(produto, Campo(codigo));
    }
    return linhas.join(QStringLiteral("\r\n"));
}

QString Recusa(NotaFiscal& ANota, bool AAssinar)
{
    try {
        if (AAssinar)
            ANota.Assinar();
        ANota.Validar();
    } catch (const std::exception& e) {
        return QStringLiteral("O documento não passa no esquema oficial da SEFAZ:\r\n") + QString::fromUtf8(e.what());
    }
    // Judged as it is written: what the authority reads is the XML, not the model beside it.
    try {
        if (ANota.ValidarRegrasComoEscrito())
            return {};
    } catch (const std::exception& e) {
        return QStringLiteral("O documento gerado não pôde ser lido de volta: ") + QString::fromUtf8(e.what());
    }
    QString erros = ANota.ErroRegrasdeNegocios();
    if (!AAssinar) {
        // A stored document is sent as it was issued: how late it arrives is the authority's to
        // judge at its reception (228, 558, 569, 703, 704), what it carries is judged here.
        QStringList linhas;
        static const QRegularExpression tempo(QStringLiteral("^(228|558|569|703|704)-"));
        static const QRegularExpression regra(QStringLiteral("^\\d+-"));
        for (const QString& linha : erros.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (!tempo.match(linha).hasMatch())
                linhas << linha;
        bool algumaRegra = false;
        for (const QString& linha : linhas)
            algumaRegra = algumaRegra || regra.match(linha).hasMatch();
        if (!algumaRegra)
            return {};
        erros = linhas.join(QStringLiteral("\r\n"));
    }
    return QStringLiteral("A SEFAZ recusaria este documento:\r\n") + Explicar(erros, ANota.NFe(), !AAssinar);
}

} // namespace RegrasLocaisDFe
