-- The demo's clients and animal cards in the clinic's card tables, which the reception's search and the
-- card's panels read: each of this database's clinic unless it names its own. A client or card already
-- there keeps its row.
INSERT INTO dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, ISCALL, DataPrihoda, NewPole, bnrest, Adress,
                              adress_full, tel_sot, Urist, Discont)
SELECT ISNULL(c.idglobal_clinic, dbo.getClinicID()), c.ID_Client, c.FAMIL, c.ISCALL, c.DataPrihoda, c.NewPole,
       c.bnrest, c.Adress, c.adress_full, c.tel_sot, c.Urist, c.Discont
FROM dbo.Clients c
WHERE dbo.getClinicID() IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM dbo.repl_Clients r
                  WHERE r.idglobal_clinic = ISNULL(c.idglobal_clinic, dbo.getClinicID()) AND r.ID_CLIENT = c.ID_Client);
INSERT INTO dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, IDP, IDDoctor, ExLetal, DayRozhd,
                               DataUmer, UNI_COD)
SELECT ISNULL(p.idglobal_clinic, dbo.getClinicID()), p.IDKART, p.ID_Client, p.SHORTNAME, p.ID_Vid, p.IDP, p.IDDoctor,
       p.ExLetal, p.DayRozhd, p.DataUmer, p.UNI_COD
FROM dbo.Pacients p
WHERE dbo.getClinicID() IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM dbo.repl_Pacients r
                  WHERE r.idglobal_clinic = ISNULL(p.idglobal_clinic, dbo.getClinicID()) AND r.IDKART = p.IDKART);
GO
