/*
 * Holds the engine's folder settings and builds the folder of each saved file from a base folder
 * and a sequence of levels (CNPJ, IE, model, date, literal). The path getters are const but write
 * the defaulted, trimmed value back into mutable fields, so the first read with an engine fixes
 * the default. GetPath fixes the level order from the flags on its first call. After that,
 * changing a flag does not change the order until OrdenacaoPath is cleared; Assign clears it and
 * copies the source's order. GravarIni and LerIni do nothing when the configuration's INI section
 * name is empty.
 */
#include "nfe/transmission/TArquivosConf.h"

#include <QDir>

#include "nfe/transmission/ConfIni.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisDFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"
#include "platform/paths/ProgramFiles.h"

namespace {

// Keeps only ASCII digits, so "12.345/6-7" gives "1234567". Text with no digits gives an empty
// string, which the callers treat as "no level".
QString soDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

// Keeps ASCII letters and digits only; accented letters, spaces and punctuation are dropped, so
// "Loja São" gives "LojaSo".
QString soLetrasEDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            r.append(c);
    return r;
}

// Adds one trailing "/" unless the folder is empty or already ends with one. An empty folder stays
// empty, so a bare "/" is never produced.
QString comBarra(const QString& pasta)
{
    return pasta.isEmpty() || pasta.endsWith(u'/') ? pasta : pasta + u'/';
}

} // namespace

TArquivosConf::TArquivosConf(TConfiguracoes& AOwner) : FConfiguracoes(AOwner)
{
}

TArquivosConf::~TArquivosConf() = default;

// Without an owning engine an empty field stays empty, and comBarra keeps it empty. With an engine
// it takes the default. The trimmed, slash-ended result is stored back into the field, which is
// why the fields are mutable.
QString TArquivosConf::comPadrao(QString& campo, const QString& padrao) const
{
    if (campo.trimmed().isEmpty() && FConfiguracoes.Owner() != nullptr)
        campo = padrao;
    campo = comBarra(campo.trimmed());
    return campo;
}

QString TArquivosConf::PathSalvar() const
{
    return comPadrao(FPathSalvar, DataRoot::path(QStringLiteral("Docs")));
}

QString TArquivosConf::pathSchemasConfigurada() const
{
    return comPadrao(FPathSchemas, DataRoot::path(QStringLiteral("Schemas")));
}

QString TArquivosConf::PathSchemas() const
{
    const QString configurada = pathSchemasConfigurada();
    // The data root's schema folders are where a shop puts its own package; the fiscal windows
    // create them empty, and an empty one must not hide the package shipped with the program.
    const QString pasta = QDir::cleanPath(configurada);
    // cleanPath drops the trailing "/" that comPadrao added, so the bare folder is what gets
    // compared with the two data-root schema folders.
    const bool daRaiz = !configurada.isEmpty()
                        && (pasta == DataRoot::path(QStringLiteral("Schemas"))
                            || pasta == DataRoot::path(QStringLiteral("Schemas/NFe")));
    // Only the returned value falls back to the shipped package. FPathSchemas, and so GravarIni,
    // keep the folder as configured.
    if (daRaiz && !ProgramFiles::holdsSchemas(pasta))
        return comBarra(ProgramFiles::nfeSchemas());
    return configurada;
}

// Same defaulting as comPadrao, except that no trailing "/" is added, since this is a file and not
// a folder.
QString TArquivosConf::IniServicos() const
{
    if (FIniServicos.trimmed().isEmpty() && FConfiguracoes.Owner() != nullptr)
        FIniServicos = DataRoot::path(FConfiguracoes.WebServices().ResourceName() + QStringLiteral(".ini"));
    FIniServicos = FIniServicos.trimmed();
    return FIniServicos;
}

void TArquivosConf::setSepararPorMes(bool v)
{
    FSepararPorMes = v;
    if (!v)
        FSepararPorDia = false;
}

void TArquivosConf::setSepararPorDia(bool v)
{
    FSepararPorDia = v;
    if (v)
        FSepararPorMes = true;
}

QString TArquivosConf::comNivel(const QString& pasta, const QString& nivel)
{
    return comBarra(pasta) + nivel;
}

// mkpath also creates missing parents. An empty path, which is possible without an engine, is
// returned without touching the disk.
QString TArquivosConf::criar(const QString& pasta)
{
    if (!pasta.isEmpty() && !QDir().mkpath(pasta))
        throw InputOutputError(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    return pasta;
}

QString TArquivosConf::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const QString& IE,
                               TDateTime Data, const QString& ModeloDescr)
{
    // The base folder is APath when given, else PathSalvar, which is already defaulted and ends
    // with "/".
    QString pasta = APath.isEmpty() ? PathSalvar() : APath;

    // The first call fixes the order from the flags; it stays until the list is cleared.
    if (FOrdenacaoPath.isEmpty()) {
        if (FSepararPorCNPJ)
            FOrdenacaoPath.append(TTagOrdenacaoPath::opCNPJ);
        if (FSepararPorIE)
            FOrdenacaoPath.append(TTagOrdenacaoPath::opIE);
        if (FSepararPorModelo)
            FOrdenacaoPath.append(TTagOrdenacaoPath::opModelo);
        if (FSepararPorAno || FSepararPorMes || FSepararPorDia)
            FOrdenacaoPath.append(TTagOrdenacaoPath::opData);
        if (FAdicionarLiteral)
            FOrdenacaoPath.append(TTagOrdenacaoPath::opLiteral);
    }

    TFisDFe* engine = FConfiguracoes.Owner();
    for (TTagOrdenacaoPath item : FOrdenacaoPath) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            QString doc = soDigitos(CNPJ);
            // Without a CNPJ, the one of the configured certificate (loaded on demand).
            TDFeSSL* ssl = FConfiguracoes.SSL();
            // The certificate's CNPJ is asked for only when a PFX file or PFX data is configured.
            // If it still yields no digits, the CNPJ level is left out.
            if (doc.isEmpty() && ssl != nullptr && (!ssl->ArquivoPFX().isEmpty() || !ssl->DadosPFX().isEmpty()))
                doc = soDigitos(ssl->CertCNPJ());
            if (!doc.isEmpty())
                pasta = comNivel(pasta, doc);
            break;
        }
        case TTagOrdenacaoPath::opModelo:
            // With an empty ModeloDescr and no engine, the call becomes comNivel(pasta, ""), which
            // only ensures a trailing "/" and adds no level.
            pasta = comNivel(pasta, !ModeloDescr.isEmpty() || engine == nullptr ? ModeloDescr : engine->GetNomeModeloDFe());
            break;
        case TTagOrdenacaoPath::opData: {
            // A null Data means now. With Ano and Mes set, the month level is "MM" under the
            // "yyyy" level. With Mes alone it is "yyyyMM", so the same month of different years
            // stays apart. Dia always forces Mes on.
            const QDate dia = (Data.isNull() ? TDateTime::agora() : Data).date();
            if (FSepararPorAno)
                pasta = comNivel(pasta, dia.toString(QStringLiteral("yyyy")));
            if (FSepararPorMes)
                pasta = comNivel(pasta, dia.toString(FSepararPorAno ? QStringLiteral("MM") : QStringLiteral("yyyyMM")));
            if (FSepararPorDia)
                pasta = comNivel(pasta, dia.toString(QStringLiteral("dd")));
            break;
        }
        case TTagOrdenacaoPath::opLiteral:
            // A folder that already ends with the literal text does not get it twice.
            if (!ALiteral.isEmpty() && !pasta.endsWith(ALiteral))
                pasta = comNivel(pasta, ALiteral);
            break;
        case TTagOrdenacaoPath::opIE: {
            const QString ie = soDigitos(IE);
            if (!ie.isEmpty())
                pasta = comNivel(pasta, ie);
            break;
        }
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    return criar(pasta);
}

// An empty PathDownload is filled from PathSalvar and kept. The sanitized name level sits under
// the download base, before every level GetPath adds with the literal "Down".
QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, TDateTime Data)
{
    if (FDownloadDFe.PathDownload.isEmpty())
        FDownloadDFe.PathDownload = PathSalvar();
    QString base = FDownloadDFe.PathDownload;
    const QString nome = soLetrasEDigitos(xNome);
    if (FDownloadDFe.SepararPorNome && !nome.isEmpty())
        base = comNivel(base, nome);
    return GetPath(base, QStringLiteral("Down"), CNPJ, IE, Data);
}

QString TArquivosConf::GetPathDownloadEvento(TFisTipoEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                             const QString& IE, TDateTime Data)
{
    if (FDownloadDFe.PathDownload.isEmpty())
        FDownloadDFe.PathDownload = PathSalvar();
    QString base = FDownloadDFe.PathDownload;
    const QString nome = soLetrasEDigitos(xNome);
    if (FDownloadDFe.SepararPorNome && !nome.isEmpty())
        base = comNivel(base, nome);
    QString pasta = GetPath(base, QStringLiteral("Evento"), CNPJ, IE, Data);
    // When AdicionarLiteral is set, the event-type level goes below every level that GetPath
    // added, and that folder is created too.
    if (FAdicionarLiteral)
        pasta = criar(comNivel(pasta, TipoEventoToNome(tipoEvento)));
    return pasta;
}

// The path getters return defaulted values, so an empty path in Source arrives here already
// defaulted. The schema folder is copied as configured, not as read, so the fallback to the
// shipped package is not stored as a configured path.
void TArquivosConf::Assign(const TArquivosConf& Source)
{
    setPathSalvar(Source.PathSalvar());
    setPathSchemas(Source.pathSchemasConfigurada());
    setIniServicos(Source.IniServicos());
    setSalvar(Source.Salvar());
    setAdicionarLiteral(Source.AdicionarLiteral());
    setSepararPorCNPJ(Source.SepararPorCNPJ());
    setSepararPorIE(Source.SepararPorIE());
    setSepararPorModelo(Source.SepararPorModelo());
    setSepararPorAno(Source.SepararPorAno());
    // Mes is applied before Dia: a source with Dia set turns Mes back on even if an earlier step
    // cleared it.
    setSepararPorMes(Source.SepararPorMes());
    setSepararPorDia(Source.SepararPorDia());
    // The source's level order is copied as it is, so the target does not rebuild it from its own
    // flags.
    FOrdenacaoPath.clear();
    for (TTagOrdenacaoPath item : Source.OrdenacaoPath())
        FOrdenacaoPath.append(item);
    FDownloadDFe = Source.DownloadDFe();
}

void TArquivosConf::GravarIni(IniFile& AIni) const
{
    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    // PathSalvar and IniServicos are written defaulted, so an empty setting with an engine is
    // saved as the data-root default.
    AIni.writeString(s, QStringLiteral("PathSalvar"), PathSalvar());
    AIni.writeString(s, QStringLiteral("PathSchemas"), pathSchemasConfigurada());
    AIni.writeString(s, QStringLiteral("IniServicos"), IniServicos());
    AIni.writeBool(s, QStringLiteral("SalvarArq"), FSalvar);
    AIni.writeBool(s, QStringLiteral("AdicionarLiteral"), FAdicionarLiteral);
    AIni.writeBool(s, QStringLiteral("SepararPorCNPJ"), FSepararPorCNPJ);
    AIni.writeBool(s, QStringLiteral("SepararPorIE"), FSepararPorIE);
    AIni.writeBool(s, QStringLiteral("SepararPorModelo"), FSepararPorModelo);
    AIni.writeBool(s, QStringLiteral("SepararPorAno"), FSepararPorAno);
    AIni.writeBool(s, QStringLiteral("SepararPorMes"), FSepararPorMes);
    AIni.writeBool(s, QStringLiteral("SepararPorDia"), FSepararPorDia);
    AIni.writeString(s, QStringLiteral("Download.PathDownload"), FDownloadDFe.PathDownload);
    AIni.writeBool(s, QStringLiteral("Download.SepararPorNome"), FDownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const IniFile& AIni)
{
    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    // Each current value is the fallback, so a key missing from the file keeps what is set now.
    setPathSalvar(AIni.readString(s, QStringLiteral("PathSalvar"), FPathSalvar));
    setPathSchemas(AIni.readString(s, QStringLiteral("PathSchemas"), FPathSchemas));
    setIniServicos(AIni.readString(s, QStringLiteral("IniServicos"), FIniServicos));
    setSalvar(AIni.readBool(s, QStringLiteral("SalvarArq"), FSalvar));
    setAdicionarLiteral(AIni.readBool(s, QStringLiteral("AdicionarLiteral"), FAdicionarLiteral));
    setSepararPorCNPJ(AIni.readBool(s, QStringLiteral("SepararPorCNPJ"), FSepararPorCNPJ));
    setSepararPorIE(AIni.readBool(s, QStringLiteral("SepararPorIE"), FSepararPorIE));
    setSepararPorModelo(AIni.readBool(s, QStringLiteral("SepararPorModelo"), FSepararPorModelo));
    setSepararPorAno(AIni.readBool(s, QStringLiteral("SepararPorAno"), FSepararPorAno));
    // Read before SepararPorDia for the same reason as in Assign: a stored Dia of true forces Mes
    // to true whatever was read here.
    setSepararPorMes(AIni.readBool(s, QStringLiteral("SepararPorMes"), FSepararPorMes));
    setSepararPorDia(AIni.readBool(s, QStringLiteral("SepararPorDia"), FSepararPorDia));
    FDownloadDFe.PathDownload = AIni.readString(s, QStringLiteral("Download.PathDownload"), FDownloadDFe.PathDownload);
    FDownloadDFe.SepararPorNome = AIni.readBool(s, QStringLiteral("Download.SepararPorNome"), FDownloadDFe.SepararPorNome);
}
