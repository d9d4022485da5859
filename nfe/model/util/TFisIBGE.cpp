/*
 * Loads the municipality CSV lazily, from the replacement file when it exists or else from the
 * built-in Qt resource, and indexes the rows by code and by state plus folded name. Each look-up
 * calls Carregar first, which rereads only when the file's signature changes, so a file placed,
 * edited or removed between calls is noticed at the next call. Returned pointers point into
 * FCidades, which a reload clears, so they hold only until the next reload.
 */
#include "nfe/model/util/TFisIBGE.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/money/Errors.h"

namespace {

constexpr QStringView Cabecalho = u"codigo_ibge,nome,codigo_uf,uf";
constexpr auto RecursoInterno = ":/nfe/model/ibge-municipios.csv";

[[noreturn]] void arquivoInvalido(const QString& origem, qsizetype linha)
{
    throw PlatformError(
        QStringLiteral("Arquivo de municípios inválido: %1 (linha %2)").arg(origem).arg(linha));
}

QString chaveNome(const QString& uf, const QString& nome)
{
    // Example: uf " sp " and name "São Paulo" give "SP|SAO PAULO".
    return uf.trimmed().toUpper() + u'|' + TFisIBGE::DobrarNome(nome);
}

// What identifies the replacement file's state: its path, and its size and time when present.
QString assinatura(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    // A missing file and an empty path both end in "|-", so a file that appears later changes the
    // signature.
    if (arquivo.isEmpty() || !info.exists())
        return arquivo + QStringLiteral("|-");
    return arquivo + u'|' + QString::number(info.size()) + u'|'
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

void TFisIBGE::SetArquivoCache(const QString& arquivo)
{
    FArquivoCache = arquivo;
}

QString TFisIBGE::DobrarNome(const QString& nome)
{
    static const QRegularExpression Separadores(QStringLiteral("['’‘`´ʼ\\-‐‑–—]"));
    static const QRegularExpression Brancos(QStringLiteral("\\s+"));
    QString decomposto = nome.normalized(QString::NormalizationForm_D);
    QString semAcento;
    semAcento.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        // NFD splits an accented letter into its base letter plus a non-spacing mark, so dropping
        // the marks turns "ã" into "a".
        if (c.category() != QChar::Mark_NonSpacing)
            semAcento.append(c);
    }
    // Separators become blanks before blank runs collapse, so "D’Oeste" and "D Oeste" both end as
    // "D OESTE".
    semAcento.replace(Separadores, QStringLiteral(" "));
    semAcento.replace(Brancos, QStringLiteral(" "));
    return semAcento.trimmed().toUpper();
}

void TFisIBGE::Carregar()
{
    const QString atual = assinatura(FArquivoCache);
    if (FCarregado && atual == FAssinaturaCarregada)
        return;

    // The flag and indexes are cleared before reading, so a read that raises leaves an empty table
    // and the next call tries again.
    FCarregado = false;
    FCidades.clear();
    FPorCodigo.clear();
    FPorNome.clear();

    // A set path whose file does not exist loads the resource, and its "|-" signature still makes
    // a later appearance trigger a reload.
    const bool substituto = !FArquivoCache.isEmpty() && QFileInfo::exists(FArquivoCache);
    const QString origem = substituto ? FArquivoCache : QString::fromLatin1(RecursoInterno);
    QFile arquivo(origem);
    if (!arquivo.open(QIODevice::ReadOnly))
        arquivoInvalido(origem, 0);
    Ler(QString::fromUtf8(arquivo.readAll()), origem);

    FAssinaturaCarregada = atual;
    FCarregado = true;
}

void TFisIBGE::Ler(const QString& texto, const QString& origem)
{
    QStringList linhas = texto.split(u'\n');
    // A leading byte-order mark is dropped so that the header can compare equal.
    if (!linhas.isEmpty() && linhas.front().startsWith(QChar(0xFEFF)))
        linhas.front().remove(0, 1);
    // The header must match exactly apart from surrounding blanks and letter case; otherwise the
    // whole file is rejected.
    if (linhas.isEmpty() || linhas.front().trimmed().compare(Cabecalho, Qt::CaseInsensitive) != 0)
        arquivoInvalido(origem, 1);

    static const QRegularExpression Sigla(QStringLiteral("^[A-Za-z]{2}$"));
    // Blank lines are skipped but still counted, so the reported line number i + 1 matches the
    // file's own line.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        if (linha.isEmpty())
            continue;
        // Fields are not quoted, so a name holding a comma yields more than four fields and the
        // row is rejected.
        const QStringList campos = linha.split(u',');
        bool okCodigo = false;
        bool okUF = false;
        TFisIBGECidade cidade;
        if (campos.size() == 4) {
            cidade.CodMunicipio = campos[0].trimmed().toInt(&okCodigo);
            cidade.Municipio = campos[1].trimmed();
            cidade.CodUF = campos[2].trimmed().toInt(&okUF);
            cidade.UF = campos[3].trimmed().toUpper();
        }
        // okCodigo and okUF stay false when the field count is wrong, so such rows fail here too;
        // one bad row aborts the whole load.
        if (!okCodigo || !okUF || cidade.CodMunicipio <= 0 || cidade.Municipio.isEmpty()
            || !Sigla.match(cidade.UF).hasMatch())
            arquivoInvalido(origem, i + 1);

        // The indexes store positions in FCidades rather than pointers, since appending may move
        // the elements.
        const qsizetype indice = FCidades.size();
        FCidades.append(cidade);
        // The first of two rows with one code, or with names that fold alike, is the one found.
        if (!FPorCodigo.contains(cidade.CodMunicipio))
            FPorCodigo.insert(cidade.CodMunicipio, indice);
        const QString chave = chaveNome(cidade.UF, cidade.Municipio);
        if (!FPorNome.contains(chave))
            FPorNome.insert(chave, indice);
    }
}

const TFisIBGECidade* TFisIBGE::BuscarPorCodigo(int codigo)
{
    Carregar();
    const auto encontrado = FPorCodigo.constFind(codigo);
    return encontrado == FPorCodigo.constEnd() ? nullptr : &FCidades[*encontrado];
}

const TFisIBGECidade* TFisIBGE::BuscarPorNome(const QString& nome, const QString& uf)
{
    Carregar();
    // The query is folded the same way as at load, so case, accents and apostrophe style do not
    // matter.
    const auto encontrado = FPorNome.constFind(chaveNome(uf, nome));
    return encontrado == FPorNome.constEnd() ? nullptr : &FCidades[*encontrado];
}

const QList<TFisIBGECidade>& TFisIBGE::Cidades()
{
    Carregar();
    return FCidades;
}
