/*
 * Adds the NF-e folders and saving flags to TArquivosConf. Each Get* method passes its own base
 * folder (empty means PathSalvar) and a literal to the inherited GetPath, which adds the levels
 * and creates the folder. Assign, GravarIni and LerIni first run the base version, then handle the
 * fields of this class.
 */
#include "nfe/transmission/TArquivosConfNFe.h"

#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TFisDFe.h"
#include "platform/ini/IniFile.h"

TArquivosConfNFe::TArquivosConfNFe(TConfiguracoes& AOwner) : TArquivosConf(AOwner)
{
}

QString TArquivosConfNFe::GetPathNFe(TDateTime Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString nome;
    // Modelo 0 takes the engine's model name, or "NFe" without an engine. Any other number except
    // 55 and 65 leaves nome empty: the literal level is skipped, and the model level falls back to
    // the engine's model name.
    if (Modelo == 0)
        nome = FConfiguracoes.Owner() != nullptr ? FConfiguracoes.Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
    else if (Modelo == 55)
        nome = QStringLiteral("NFe");
    else if (Modelo == 65)
        nome = QStringLiteral("NFCe");
    // nome is both the literal and the model description. With SepararPorModelo and
    // AdicionarLiteral set and no date level, the model level already ends the path with "NFe", so
    // GetPath does not add the literal again.
    return GetPath(FPathNFe, nome, CNPJ, IE, Data, nome);
}

QString TArquivosConfNFe::GetPathInu(const QString& CNPJ, const QString& IE, const QString& AModelo)
{
    // A null TDateTime makes any date level use the current date.
    return GetPath(FPathInu, QStringLiteral("Inu"), CNPJ, IE, TDateTime(), AModelo);
}

QString TArquivosConfNFe::GetPathEvento(TFisTipoEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                        TDateTime Data)
{
    QString pasta = GetPath(FPathEvento, QStringLiteral("Evento"), CNPJ, IE, Data);
    if (AdicionarLiteral())
        pasta = criar(comNivel(pasta, TipoEventoToNome(tipoEvento)));
    return pasta;
}

void TArquivosConfNFe::Assign(const TArquivosConf& Source)
{
    TArquivosConf::Assign(Source);
    // A source that is only a TArquivosConf copies just the base fields; the fields of this class
    // keep their values.
    if (const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&Source)) {
        setEmissaoPathNFe(nfe->EmissaoPathNFe());
        setSalvarEvento(nfe->SalvarEvento());
        setSalvarApenasNFeProcessadas(nfe->SalvarApenasNFeProcessadas());
        setNormatizarMunicipios(nfe->NormatizarMunicipios());
        setPathNFe(nfe->PathNFe());
        setPathInu(nfe->PathInu());
        setPathEvento(nfe->PathEvento());
        setPathArquivoMunicipios(nfe->PathArquivoMunicipios());
    }
}

void TArquivosConfNFe::GravarIni(IniFile& AIni) const
{
    TArquivosConf::GravarIni(AIni);
    const QString& s = FConfiguracoes.SessaoIni();
    AIni.writeBool(s, QStringLiteral("SalvarEvento"), FSalvarEvento);
    AIni.writeBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), FSalvarApenasNFeProcessadas);
    AIni.writeBool(s, QStringLiteral("EmissaoPathNFe"), FEmissaoPathNFe);
    AIni.writeBool(s, QStringLiteral("NormatizarMunicipios"), FNormatizarMunicipios);
    AIni.writeString(s, QStringLiteral("PathNFe"), FPathNFe);
    AIni.writeString(s, QStringLiteral("PathInu"), FPathInu);
    AIni.writeString(s, QStringLiteral("PathEvento"), FPathEvento);
    AIni.writeString(s, QStringLiteral("PathArquivoMunicipios"), FPathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const IniFile& AIni)
{
    TArquivosConf::LerIni(AIni);
    const QString& s = FConfiguracoes.SessaoIni();
    setSalvarEvento(AIni.readBool(s, QStringLiteral("SalvarEvento"), FSalvarEvento));
    setSalvarApenasNFeProcessadas(AIni.readBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), FSalvarApenasNFeProcessadas));
    setEmissaoPathNFe(AIni.readBool(s, QStringLiteral("EmissaoPathNFe"), FEmissaoPathNFe));
    setNormatizarMunicipios(AIni.readBool(s, QStringLiteral("NormatizarMunicipios"), FNormatizarMunicipios));
    setPathNFe(AIni.readString(s, QStringLiteral("PathNFe"), FPathNFe));
    setPathInu(AIni.readString(s, QStringLiteral("PathInu"), FPathInu));
    setPathEvento(AIni.readString(s, QStringLiteral("PathEvento"), FPathEvento));
    setPathArquivoMunicipios(AIni.readString(s, QStringLiteral("PathArquivoMunicipios"), FPathArquivoMunicipios));
}
