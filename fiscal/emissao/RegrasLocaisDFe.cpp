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
    default:
        return QStringLiteral("de tributação");
    }
}

} // namespace

QString Explicar(const QString& AErros, const TNFe& ANFe)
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
        linhas << QStringLiteral("  item %1 (%2): corrija o campo %3 no cadastro do produto.")
                      .arg(nItem)
                      .arg(produto, Campo(m.captured(1).toInt()));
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
    if (ANota.ValidarRegrasdeNegocios())
        return {};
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
    return QStringLiteral("A SEFAZ recusaria este documento:\r\n") + Explicar(erros, ANota.NFe());
}

} // namespace RegrasLocaisDFe
