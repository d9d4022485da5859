/*
 * Resolves which address, WSDL namespace, SOAP action and schema version a request uses, from an
 * INI table held in FIni and from a cached list of schema file names. LerServico reads the section
 * for model, state and environment, follows its "Usar" redirections, then lets the newest matching
 * schema file set the version. LerServicoChave and LocalizarArquivoSchema share one rule: the
 * highest version not above the one asked for. Steps the owner may override are called through
 * FOwner, and LerServicoChave loads the table before it reads FIni.
 */
#include "nfe/transmission/tabela/TTabelaServicos.h"

#include <algorithm>

#include <QDir>
#include <QUrl>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TFisDFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/ini/IniFile.h"

TTabelaServicos::TTabelaServicos(TFisDFe& AOwner) : FOwner(AOwner)
{
}

TTabelaServicos::~TTabelaServicos() = default;

void TTabelaServicos::Carregar(bool SomenteSeNaoCarregada)
{
    // With the flag set, a table already read is kept; without it, the table is read again from
    // the current Params.
    if (SomenteSeNaoCarregada && FCarregada)
        return;
    TConfiguracoes& conf = FOwner.Configuracoes();
    if (conf.WebServices().Params().isEmpty())
        conf.WebServices().LerParams();
    // A new IniFile replaces any previous one, so a reload drops the old table object.
    FIni = std::make_unique<IniFile>(conf.Arquivos().IniServicos(), conf.WebServices().Params());
    FCarregada = true;
}

void TTabelaServicos::LerServicoChave(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                      QString& URL)
{
    // URL is emptied first, so a missing section yields an empty URL while Versao keeps the
    // version asked for.
    URL.clear();
    // Loads through the owner, so an overridden loader runs, and FIni exists before it is read
    // below.
    FOwner.CarregarTabelaServicos(true);
    if (!FIni->sectionExists(NomeSessao))
        return;

    double achada = 0;
    // The exact key: NfeStatusServico at 4.00 gives "NfeStatusServico_4.00", with the version text
    // from the owner's TextoVersaoSchema.
    QString valor = FIni->readString(NomeSessao, NomeServico + u'_' + FOwner.TextoVersaoSchema(Versao), {});
    if (!valor.isEmpty()) {
        achada = Versao;
    } else {
        // The highest version not above the one asked for; a tie keeps the earlier key.
        const QString prefixo = NomeServico + u'_';
        // Example: asked 4.00 (400) with only the keys _2.00 and _3.10 present, 200 is taken
        // first, then 310 beats it, so Versao becomes 3.10.
        const int pedida = Centesimos(Versao);
        int melhor = 0;
        for (const QString& chave : FIni->keys(NomeSessao)) {
            if (!chave.startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            const double v = FOwner.NumeroVersaoSchema(chave.mid(prefixo.size()));
            const int c = Centesimos(v);
            // melhor starts at 0, so a key whose suffix reads as no version (0) is never chosen.
            if (c > melhor && c <= pedida) {
                melhor = c;
                achada = v;
                valor = FIni->readString(NomeSessao, chave, {});
            }
        }
    }
    Versao = achada;
    // When no versioned key qualified, Versao is 0 and the plain key without a suffix gives the
    // URL.
    URL = Centesimos(Versao) > 0 ? valor : FIni->readString(NomeSessao, NomeServico, {});
}

void TTabelaServicos::LerServico(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                 const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                 QString& SoapAction)
{
    if (ModeloDFe.isEmpty())
        throw EFisDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty())
        throw EFisDFeException(QStringLiteral("UF não pode ser vazia"));

    const QString& recurso = FOwner.Configuracoes().WebServices().ResourceName();
    // Section name: model, then state, then H for homologation and P for any other environment.
    QString sessao = ModeloDFe + u'_' + UF + u'_'
                     + (TipoAmbiente == TFisTipoAmbiente::taHomologacao ? QStringLiteral("H") : QStringLiteral("P"));
    // A working copy: the caller's Versao changes only at the end, and each redirection restarts
    // from it.
    double trabalho = Versao;
    // The address, then the WSDL and SOAP sections the section names; a named section without
    // the service's key sets the working version to 0 (the schema or the request decides).
    const auto lerSessao = [&] {
        // The three lookups share trabalho, so a version lowered or zeroed by one is what the next
        // one asks for.
        LerServicoChave(sessao, NomeServico, trabalho, URL);
        LerServicoChave(FIni->readString(sessao, QStringLiteral("WSDL"), {}), NomeServico, trabalho, Servico);
        LerServicoChave(FIni->readString(sessao, QStringLiteral("SoapAction"), {}), NomeServico, trabalho, SoapAction);
    };
    lerSessao();

    // Whole section names, compared without letter case: a name contained in another one is no loop.
    QStringList visitadas;
    // An empty URL, including one from a missing first section, means this section's "Usar" key
    // must be followed.
    while (URL.isEmpty()) {
        // Checked before appending, so returning to any earlier section, not only the previous
        // one, raises.
        if (visitadas.contains(sessao, Qt::CaseInsensitive))
            throw EFisDFeException(
                QStringLiteral("Redirecionamento circular detectado: Sessão \"%1\" no arquivo \"%2\"").arg(sessao, recurso));
        visitadas.append(sessao);
        if (!FIni->sectionExists(sessao))
            throw EFisDFeException(QStringLiteral("Sessão \"%1\", não encontrada no arquivo \"%2\"").arg(sessao, recurso));
        const QString usar = FIni->readString(sessao, QStringLiteral("Usar"), {});
        if (usar.isEmpty())
            throw EFisDFeException(QStringLiteral("URL para o serviço \"%1\" não encontrada na sessão \"%2\" no arquivo \"%3\"")
                                       .arg(NomeServico, sessao, recurso));
        sessao = usar;
        // The new section is searched at the version the caller asked for, not at what the
        // previous section left.
        trabalho = Versao;
        lerSessao();
    }

    // The newest schema file installed for the service names the version it speaks.
    const QString schema = FOwner.SchemaDoServico(NomeServico);
    if (!schema.isEmpty()) {
        double versaoSchema = Versao;
        QString arquivo;
        FOwner.LocalizarArquivoSchema(schema, versaoSchema, arquivo);
        if (!arquivo.isEmpty())
            trabalho = versaoSchema;
    }
    // A zero result leaves the caller's Versao as it was.
    if (Centesimos(trabalho) > 0)
        Versao = trabalho;
}

void TTabelaServicos::listarSchemas()
{
    // Appends to FSchemas; the only caller reaches here with the list empty, so no name is listed
    // twice.
    const QStringList arquivos = QDir(FPastaSchemas).entryList(QDir::Files);
    for (const QString& nome : arquivos)
        if (nome.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive))
            FSchemas.append(nome);
    if (FSchemas.isEmpty())
        throw EFisDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + FPastaSchemas);
    // Sorted without letter case, so the order does not depend on how the file system lists the
    // folder.
    std::sort(FSchemas.begin(), FSchemas.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void TTabelaServicos::LocalizarArquivoSchema(const QString& NomeSchema, double& Versao, QString& Arquivo)
{
    // An empty name returns at once, with Arquivo and Versao untouched.
    if (NomeSchema.isEmpty())
        return;
    Arquivo.clear();
    const QString pasta = FOwner.Configuracoes().Arquivos().PathSchemas();
    // A changed schema folder discards the cached list, which is rebuilt below.
    if (pasta != FPastaSchemas) {
        FSchemas.clear();
        FPastaSchemas = pasta;
    }
    if (FSchemas.isEmpty())
        listarSchemas();

    const int pedida = Centesimos(Versao);
    const QString& separador = FOwner.SeparadorVersao();
    // Example: "consCad", "_v" and 2.00 give "consCad_v2.00.xsd"; a version of 0 asks for the bare
    // "consCad.xsd".
    const QString procurado = pedida > 0 ? NomeSchema + separador + FOwner.TextoVersaoSchema(Versao) + QStringLiteral(".xsd")
                                         : NomeSchema + QStringLiteral(".xsd");
    // A match gives the file's own spelling, which a case-sensitive file system needs.
    for (const QString& nome : std::as_const(FSchemas)) {
        if (nome.compare(procurado, Qt::CaseInsensitive) == 0) {
            // The folder text is joined to the name as it is, with no separator added.
            Arquivo = pasta + nome;
            return;
        }
    }

    double achada = 0;
    QString escolhido;
    // Only a positive version gets the fallback; with 0 and no bare file, Versao becomes 0 and
    // Arquivo stays empty.
    if (pedida > 0) {
        int melhor = 0;
        for (const QString& nome : std::as_const(FSchemas)) {
            // The base name plus the separator, so "consCad" does not match a longer base name
            // that merely starts with it.
            if (!nome.startsWith(NomeSchema + separador, Qt::CaseInsensitive))
                continue;
            const double v = FOwner.NumeroVersaoSchema(FOwner.VersaoNoNomeSchema(nome));
            const int c = Centesimos(v);
            if (c > melhor && c <= pedida) {
                melhor = c;
                achada = v;
                escolhido = nome;
            }
        }
    }
    Versao = achada;
    if (!escolhido.isEmpty())
        Arquivo = pasta + escolhido;
}

QString TTabelaServicos::HostSVRS(const QString& ModeloDFe, TFisTipoAmbiente TipoAmbiente)
{
    const QString sessao = ModeloDFe + QStringLiteral("_SVRS_")
                           + (TipoAmbiente == TFisTipoAmbiente::taHomologacao ? QStringLiteral("H") : QStringLiteral("P"));
    // The newest status key the section holds.
    double versao = 99.99;
    QString url;
    LerServicoChave(sessao, QStringLiteral("NfeStatusServico"), versao, url);
    // An empty or unparsable URL gives an empty host.
    return QUrl(url).host();
}

QString TTabelaServicos::TextoVersao(double Versao)
{
    // Rounded through hundredths, so 3.1 gives "3.10" and 3.999 gives "4.00"; QString::number does
    // not use the locale.
    return QString::number(Centesimos(Versao) / 100.0, 'f', 2);
}

double TTabelaServicos::NumeroVersao(const QString& Texto)
{
    bool ok = false;
    const double v = Texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString TTabelaServicos::VersaoNoNome(const QString& Arquivo, const QString& Separador)
{
    // Only the first occurrence of the separator counts.
    const qsizetype inicio = Arquivo.indexOf(Separador, 0, Qt::CaseInsensitive);
    if (inicio < 0)
        return {};
    const qsizetype depois = inicio + Separador.size();
    const qsizetype fim = Arquivo.indexOf(QStringLiteral(".xsd"), depois, Qt::CaseInsensitive);
    // Without ".xsd" after the separator, the rest of the name is returned.
    return Arquivo.mid(depois, fim < 0 ? -1 : fim - depois);
}

int TTabelaServicos::Centesimos(double Versao)
{
    // Rounding absorbs binary error: 1.01 * 100 is slightly below 101 but still gives 101.
    return qRound(Versao * 100);
}
