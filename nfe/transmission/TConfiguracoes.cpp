/*
 * Builds the configuration tree and passes each whole-tree operation down to its five groups. The
 * protected constructor takes two factory functions so a subclass can supply its own general and
 * files groups; the other two constructors pass the defaults defined here. Every group receives
 * this object by reference. Assign, GravarIni and LerIni visit the groups in one fixed order.
 * LerParams reads a services table file and hands its lines to the web-services group.
 */
#include "nfe/transmission/TConfiguracoes.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisDFe.h"
#include "nfe/transmission/TGeralConf.h"
#include "nfe/transmission/TRespTecConf.h"
#include "nfe/transmission/TWebServicesConf.h"

namespace {

std::unique_ptr<TGeralConf> geralPadrao(TConfiguracoes& c)
{
    return std::make_unique<TGeralConf>(c);
}

std::unique_ptr<TArquivosConf> arquivosPadrao(TConfiguracoes& c)
{
    return std::make_unique<TArquivosConf>(c);
}

} // namespace

TConfiguracoes::TConfiguracoes(TFisDFe* Owner) : TConfiguracoes(Owner, QString(), geralPadrao, arquivosPadrao)
{
}

TConfiguracoes::TConfiguracoes(TFisDFe* Owner, const QString& SessaoIni)
    : TConfiguracoes(Owner, SessaoIni, geralPadrao, arquivosPadrao)
{
}

TConfiguracoes::TConfiguracoes(TFisDFe* Owner, const QString& SessaoIni, CriarGeral criarGeral,
                               CriarArquivos criarArquivos)
    : FOwner(Owner), FSessaoIni(SessaoIni)
{
    // The member initialisers have already set FOwner and FSessaoIni before any group is built.
    // Geral and Arquivos come from the factories, the other three are fixed types.
    FGeral = criarGeral(*this);
    FWebServices = std::make_unique<TWebServicesConf>(*this);
    FCertificados = std::make_unique<TCertificadosConf>(*this);
    FArquivos = criarArquivos(*this);
    FRespTec = std::make_unique<TRespTecConf>(*this);
}

// Groups are released explicitly in creation order (Geral first) while this object is still whole,
// instead of the reverse declaration order that implicit member destruction would follow.
TConfiguracoes::~TConfiguracoes()
{
    FGeral.reset();
    FWebServices.reset();
    FCertificados.reset();
    FArquivos.reset();
    FRespTec.reset();
}

TDFeSSL* TConfiguracoes::SSL() const
{
    // Without an owner the result is nullptr; otherwise it is whatever the owner's SSLSeExistir
    // returns.
    return FOwner != nullptr ? FOwner->SSLSeExistir() : nullptr;
}

void TConfiguracoes::Assign(const TConfiguracoes& Source)
{
    FGeral->Assign(*Source.FGeral);
    FWebServices->Assign(*Source.FWebServices);
    FCertificados->Assign(*Source.FCertificados);
    FArquivos->Assign(*Source.FArquivos);
    FRespTec->Assign(*Source.FRespTec);
}

void TConfiguracoes::GravarIni(IniFile& AIni) const
{
    FGeral->GravarIni(AIni);
    FWebServices->GravarIni(AIni);
    FCertificados->GravarIni(AIni);
    FArquivos->GravarIni(AIni);
    FRespTec->GravarIni(AIni);
}

void TConfiguracoes::LerIni(const IniFile& AIni)
{
    FGeral->LerIni(AIni);
    FWebServices->LerIni(AIni);
    FCertificados->LerIni(AIni);
    FArquivos->LerIni(AIni);
    FRespTec->LerIni(AIni);
}

void TConfiguracoes::LerParams(const QString& NomeArquivo)
{
    QFile f(NomeArquivo);
    // An empty name, a missing file and a file that cannot be opened all raise the same exception,
    // which carries the name.
    if (NomeArquivo.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Arquivo de Parâmetro não encontrado: ") + NomeArquivo);
    const QByteArray bytes = f.readAll();
    // UTF-8, or Latin-1 for a file saved by an older Windows editor.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The bytes are decoded as UTF-8 first. Any invalid sequence sets hasError, and then the whole
    // file is decoded again as Latin-1, including any parts that were valid UTF-8.
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    // CRLF becomes LF before splitting, so no line keeps a trailing CR.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(u'\n');
    // A text ending in a newline gives one trailing empty entry after split, and that entry is
    // dropped: "a\nb\n" gives ["a","b"]. An empty file gives [""], which becomes an empty list.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    FWebServices->setParams(linhas);
}
